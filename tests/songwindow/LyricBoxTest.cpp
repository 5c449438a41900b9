/*
 * Checks the lyric display and the position map beneath it. Song code addresses the text in
 * logical characters, where CR and LF count one each, while Qt's document stores a line end as one
 * position and counts UTF-16 units; the map converts in both directions. The map tests fix that
 * arithmetic first, and the widget tests then use the same offsets to select, scroll and draw.
 * Most of them share one sheet, whose second line starts at logical position 15 and document
 * position 13. Drawing is checked by grabbing the viewport and reading its pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "song/widgets/LyricBox.h"

using namespace lyrabell;

namespace {

// A five-letter title and two six-letter lines, each followed by CR LF.
const std::string kSheet = "Title\r\nline01\r\nline02\r\n";

// The box is shown before it is handed over, so that layout, scroll range and caret can be
// examined at a known size. The caller owns it, and it goes at the end of the test.
std::unique_ptr<LyricBox> ShownBox(int width = 600, int height = 200) {
    auto box = std::make_unique<LyricBox>();
    box->resize(width, height);
    box->show();
    return box;
}

// Counts exact colour matches, so antialiased pixels are left out. The area is clipped to the
// image first: callers may pass a rectangle far wider than the viewport, and one wholly outside
// gives 0.
int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, y) == colour) ++count;
        }
    }
    return count;
}

}  // namespace

TEST(LyricTextMap, CrLfCountsTwiceInTheTextAndOnceInTheDocument) {
    const LyricTextMap map(kSheet);
    EXPECT_EQ(map.DocumentText(), QStringLiteral("Title\nline01\nline02\n"));
    // 7 characters for the title with its CR LF and 8 for each line make 23, against 6 + 7 + 7 =
    // 20 positions in the document.
    EXPECT_EQ(map.Length(), 23);
    struct Case { int logical; int document; };
    const Case cases[] = {
        {0, 0},   {4, 4},    {5, 5},   // the CR is the paragraph break
        {6, 6},                        // behind the LF: after the break
        {7, 6},   {15, 13},  {21, 19}, {22, 20}, {23, 20},
        {-3, 0},  {99, 20},            // clamped
    };
    for (const Case& c : cases) EXPECT_EQ(map.DocumentPosition(c.logical), c.document) << c.logical;
    // One document position can stand for two logical ones, so the way back depends on which end
    // of a selection is meant. Position 13, the start of line02, is 15 as a start (behind the LF)
    // but 14 as an end (between CR and LF). Selecting line01 with its break thus reads back as 7
    // to 14, the same 7 characters that were asked for.
    EXPECT_EQ(map.LogicalStart(13), 15);
    EXPECT_EQ(map.LogicalEnd(13), 14);
    EXPECT_EQ(map.LogicalStart(19), 21);  // the break is the CR
    EXPECT_EQ(map.LogicalEnd(20), 22);
    EXPECT_EQ(map.LogicalStart(0), 0);
    EXPECT_EQ(map.LogicalEnd(5), 5);
}

TEST(LyricTextMap, CountsCodePointsAndKeepsLoneLineEnds) {
    // U+1F600 takes two UTF-16 units but is one character; an invalid byte is one character.
    const LyricTextMap emoji("a\xF0\x9F\x98\x80" "b\nc\rd");
    // Logical characters are a, emoji, b, LF, c, CR, d, which makes 7. The emoji's second UTF-16
    // unit moves everything behind it one further in the document: b is character 2 but position
    // 3.
    EXPECT_EQ(emoji.Length(), 7);
    EXPECT_EQ(emoji.DocumentPosition(2), 3);  // b
    EXPECT_EQ(emoji.DocumentPosition(4), 5);  // c after the lone LF
    EXPECT_EQ(emoji.DocumentPosition(6), 7);  // d after the lone CR
    EXPECT_EQ(emoji.LogicalStart(3), 2);
    EXPECT_EQ(emoji.LogicalEnd(2), 2);  // inside the surrogate pair: the next character
    EXPECT_EQ(emoji.DocumentText().size(), 8);

    // The literals are split because b is a hex digit and would otherwise be read as part of the
    // escape \xFF. The closing \xC3 starts a two-byte sequence that has no second byte, so it too
    // becomes one replacement character.
    const LyricTextMap invalid("a\xFF" "b\xC3");
    EXPECT_EQ(invalid.Length(), 4);
    EXPECT_EQ(invalid.DocumentText(), QString::fromUtf16(u"a\uFFFDb\uFFFD"));
}

TEST(LyricBox, SelectsASheetLineWithItsCr) {
    auto box = ShownBox();
    box->SetText(kSheet);
    EXPECT_EQ(box->Text(), kSheet);
    EXPECT_EQ(box->SelectionStart(), 0);
    EXPECT_EQ(box->SelectionLength(), 0);

    // Six letters and the CR: logical 15 to 22 becomes document 13 to 20, which takes in the
    // paragraph break. The LF stays outside the selection, yet the length still reads back as 7.
    box->SetSelection(15, 7);
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("line02") + QChar::ParagraphSeparator);
    EXPECT_EQ(box->SelectionStart(), 15);
    EXPECT_EQ(box->SelectionLength(), 7);

    box->SetSelection(0, 6);  // the title and its CR
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("Title") + QChar::ParagraphSeparator);
}

TEST(LyricBox, SelectionEdgeCases) {
    auto box = ShownBox();
    // The idle text is selected with one more than its length.
    box->SetText("LYRABELL");
    // The end, 0 + 9, lies behind the 8 characters and is clamped to the end of the text.
    box->SetSelection(0, 9);
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("LYRABELL"));

    // A start before the text is refused; the selection stays.
    box->SetSelection(2, 3);
    box->SetSelection(-1, 4);
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("RAB"));

    // Non-BMP characters and invalid bytes count one each; the text comes back byte for byte.
    const std::string odd = "\xF0\x9F\x8E\xB5 la\xFF\r\nsing\r\n";
    box->SetText(odd);
    EXPECT_EQ(box->Text(), odd);
    // The emoji, the space, l, a, the invalid byte, CR and LF take 0 to 6, so "sing" starts at 7;
    // 5 covers its four letters and the CR.
    box->SetSelection(7, 5);
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("sing") + QChar::ParagraphSeparator);
}

TEST(LyricBox, SetTextPutsSelectionAndScrollBackToTheStart) {
    auto box = ShownBox(400, 80);
    std::string sheet = "Title\r\n";
    for (int i = 0; i < 30; ++i) sheet += "line " + std::to_string(i) + "\r\n";
    box->SetText(sheet);
    box->SetSelection(20, 7);
    box->ScrollLines(6);
    // Without a real scroll offset here, the check for 0 after the second SetText would pass
    // without proving anything.
    ASSERT_GT(box->verticalScrollBar()->value(), 0);
    box->SetText(sheet);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(box->SelectionStart(), 0);
    EXPECT_EQ(box->SelectionLength(), 0);
}

TEST(LyricBox, ScrollsByWholeLinesAndStopsAtTheEnd) {
    auto box = ShownBox(400, 120);
    std::string sheet = "Title\r\n";
    for (int i = 0; i < 40; ++i) sheet += "line " + std::to_string(i) + "\r\n";
    box->SetText(sheet);
    QScrollBar* bar = box->verticalScrollBar();
    // Makes sure there is room to scroll, so that the two-line step below is not cut short by the
    // end of the range.
    ASSERT_GT(bar->maximum(), 10 * box->LineHeight());

    // A point halfway down the first visible line. The middle of the width is used because the
    // text is centred.
    const QPoint topLeft(box->viewport()->width() / 2, box->LineHeight() / 2);
    const int before = box->cursorForPosition(topLeft).blockNumber();
    box->ScrollLines(2);
    EXPECT_EQ(bar->value(), 2 * box->LineHeight());
    EXPECT_EQ(box->cursorForPosition(topLeft).blockNumber(), before + 2);

    // Far more lines than the sheet has: the bar stops at its maximum, and further scrolling
    // leaves it there.
    box->ScrollLines(1000);
    EXPECT_EQ(bar->value(), bar->maximum());
    box->ScrollLines(2);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The last line is in view at the end.
    const QPoint bottom(box->viewport()->width() / 2, box->viewport()->height() - 2);
    EXPECT_GE(box->cursorForPosition(bottom).blockNumber(), 40);
}

TEST(LyricBox, CaretIsAGreyBlockSizedByTheScaleFactor) {
    struct Case { float scale; int size; };
    // The side is 22 pixels times the scale factor, rounded: 27.5 gives 28 and 35.2 gives 35.
    for (const Case& c : {Case{1.0f, 22}, Case{1.25f, 28}, Case{1.6f, 35}, Case{2.0f, 44}}) {
        auto box = ShownBox();
        box->SetScaleFactor(c.scale);
        box->SetText(kSheet);
        box->SetSelection(15, 7);
        ASSERT_TRUE(box->CaretShown());
        const QRect caret = box->CaretRect();
        EXPECT_EQ(caret.size(), QSize(c.size, c.size));
        // At the end of the selection: the start of the line after it.
        QTextCursor end(box->document());
        end.setPosition(box->textCursor().selectionEnd());
        EXPECT_EQ(caret.topLeft(), box->cursorRect(end).topLeft());

        const QImage shot = box->viewport()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(caret.center()), QColor(128, 128, 128));
    }
}

TEST(LyricBox, CaretComesBackWithTheFocusAndEveryText) {
    auto box = ShownBox();
    box->SetText(kSheet);
    ASSERT_TRUE(box->CaretShown());
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(box.get(), &out);
    EXPECT_FALSE(box->CaretShown());
    EXPECT_TRUE(box->CaretRect().isEmpty());
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(box.get(), &in);
    EXPECT_TRUE(box->CaretShown());
    // With the focus gone the caret is hidden, but setting a text shows it again without any focus
    // event.
    QApplication::sendEvent(box.get(), &out);
    box->SetText("LYRABELL");
    EXPECT_TRUE(box->CaretShown());
}

TEST(LyricBox, SelectedLineIsDrawnHighlightedWithoutFocus) {
    auto box = ShownBox(600, 200);
    box->SetText(kSheet);
    box->SetSelection(15, 7);
    ASSERT_FALSE(box->hasFocus());
    const QPalette pal = box->palette();
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    // Qt draws with the inactive colours when the window is not active. Giving both groups one
    // highlight colour keeps the sung line visible then.
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight), highlight);

    const QImage shot = box->viewport()->grab().toImage();
    const QTextBlock line2 = box->document()->findBlockByNumber(2);
    const QTextBlock title = box->document()->findBlockByNumber(0);
    // A cursor rectangle is just a few pixels wide, so it is stretched sideways to cover the whole
    // line; CountColour clips the excess.
    const QRect line2Rect = box->cursorRect(QTextCursor(line2)).adjusted(-1000, 0, 1000, 0);
    const QRect titleRect = box->cursorRect(QTextCursor(title)).adjusted(-1000, 0, 1000, 0);
    EXPECT_GT(CountColour(shot, line2Rect, highlight), 100);
    EXPECT_EQ(CountColour(shot, titleRect, highlight), 0);
}

TEST(LyricBox, LooksAsTheLyricBoxShould) {
    auto box = ShownBox();
    box->SetText(kSheet);
    EXPECT_EQ(box->objectName(), QStringLiteral("Words"));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(box->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(box->font().bold());
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 14.25);
    EXPECT_EQ(box->font().family(), QStringLiteral("Times New Roman"));
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    EXPECT_EQ(box->palette().color(QPalette::Base),
              QApplication::palette("QMenu").color(QPalette::Window));
    box->SetScaleFactor(1.6f);
    EXPECT_NEAR(box->font().pointSizeF(), 22.8, 1e-5);
    // The copy menu is there although the box is read-only.
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    bool hasCopy = false;
    for (QAction* a : menu->actions()) hasCopy |= a->text().contains(QStringLiteral("Copy"));
    EXPECT_TRUE(hasCopy);
}
