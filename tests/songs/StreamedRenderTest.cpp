// The renderer's frame sink: a render handed out in chunks is the same stream as one kept in
// memory, and WavWriter writes it in pieces.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/AudioAnalysis.h"
#include "platform/OfflineRender.h"
#include "tests/songs/CliRun.h"

namespace lyrabell::testing {
namespace {

void PlayPhrase(OfflineRenderer& r) {
    r.SendAt(0, {0xC0, 19});  // an organ: it sounds until the note-off
    for (int i = 0; i < 4; ++i) {
        r.SendAt(250.0 * i + 3.3, {0x90, uint8_t(60 + 2 * i), 100});
        r.SendAt(250.0 * i + 200.0, {0x80, uint8_t(60 + 2 * i), 0});
    }
    r.SetTime(500);
    r.PcSpeaker().Beep(440.0f, 120);
}

TEST(StreamedRender, SinkChunksAreTheStreamKeptInMemory) {
    std::string error;
    auto kept = OfflineRenderer::Create(kSongSoundFont, error);
    auto streamed = OfflineRenderer::Create(kSongSoundFont, error);
    ASSERT_TRUE(kept && streamed) << error;

    std::vector<float> chunks;
    size_t largest = 0;
    streamed->SetFrameSink([&](const float* interleaved, size_t frames) {
        chunks.insert(chunks.end(), interleaved, interleaved + frames * kStreamChannels);
        largest = std::max(largest, frames);
    });
    PlayPhrase(*kept);
    PlayPhrase(*streamed);
    // Rendered in uneven pieces, as a command rendering up to each event does.
    for (double until : {1.0, 3.3, 250.0, 777.7, 1300.0}) {
        kept->Render(until);
        streamed->Render(until);
    }
    EXPECT_TRUE(streamed->Samples().empty());
    EXPECT_EQ(streamed->FrameCount(), kept->FrameCount());
    EXPECT_EQ(streamed->RenderedMs(), kept->RenderedMs());
    EXPECT_LE(largest, 4096u);
    ASSERT_EQ(chunks.size(), kept->Samples().size());
    EXPECT_TRUE(chunks == kept->Samples());
    EXPECT_GT(Rms(kept->Samples().data(), kept->Samples().size()), 0.01);

    // The sink removed: frames are kept again, after the ones that went to the sink.
    streamed->SetFrameSink({});
    streamed->Render(1400.0);
    EXPECT_EQ(streamed->Samples().size(), size_t(kSampleRate / 10) * kStreamChannels);
    EXPECT_EQ(streamed->MonoSamples().size(), size_t(kSampleRate / 10));

    // Written in pieces, read back as one file equal to the stream (16-bit steps apart).
    QTemporaryDir dir;
    const std::string path = dir.filePath("pieces.wav").toStdString();
    WavWriter wav;
    ASSERT_TRUE(wav.Open(path, error)) << error;
    const size_t half = kept->FrameCount() / 2;
    EXPECT_TRUE(wav.Write(kept->Samples().data(), half));
    EXPECT_TRUE(wav.Write(kept->Samples().data() + half * kStreamChannels,
                          kept->FrameCount() - half));
    ASSERT_TRUE(wav.Close(error)) << error;
    std::vector<float> mono;
    int rate = 0;
    ASSERT_TRUE(ReadAudioFile(path, mono, rate, error)) << error;
    EXPECT_EQ(rate, kSampleRate);
    const std::vector<float> expected = kept->MonoSamples();
    ASSERT_EQ(mono.size(), expected.size());
    float worst = 0.0f;
    for (size_t i = 0; i < mono.size(); ++i) worst = std::max(worst, std::fabs(mono[i] - expected[i]));
    EXPECT_LT(worst, 2.0f / 32768.0f);
}

}  // namespace
}  // namespace lyrabell::testing
