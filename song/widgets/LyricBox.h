#pragma once
// The lyric box `Words`: a borderless, centred, read-only multi-line text box whose
// selection is the highlighted line, with a grey block caret at the selection's end.
//
// Positions seen by the logic count characters (code points) of the UTF-8 text, and a line
// end CR LF counts as two, as the lyric sheet is built. The document behind the box holds one
// paragraph break per line end and counts UTF-16 units, so LyricTextMap translates.

#include <QString>
#include <QTextEdit>
#include <string>
#include <vector>

#include "song/SongViews.h"

class QTimer;

namespace lyrabell {

// The logical text (UTF-8, CR LF line ends) and the document text shown for it.
class LyricTextMap {
public:
    explicit LyricTextMap(const std::string& utf8 = {});

    // The text for the document: each CR LF, lone CR or lone LF becomes one '\n'.
    const QString& DocumentText() const { return m_documentText; }
    // Characters of the logical text (CR LF = 2, a non-BMP character = 1, an invalid UTF-8
    // byte = 1).
    int Length() const { return static_cast<int>(m_documentPos.size()) - 1; }
    // Document position (UTF-16 units, paragraph break = 1) of the logical position,
    // clamped to 0..Length(). The LF of a CR LF maps behind the paragraph break, so a
    // selection that ends after the CR covers the break.
    int DocumentPosition(int logical) const;
    // The logical position at a document position. Behind a paragraph break there are two
    // candidates, the LF of a CR LF and the character after it: a selection's start takes
    // the character, a selection's end the LF (so a selected break is its CR).
    int LogicalStart(int document) const;
    int LogicalEnd(int document) const;

private:
    QString m_documentText;
    std::vector<int> m_documentPos;  // per logical position 0..Length()
};

class LyricBox : public QTextEdit, public WordsView {
    Q_OBJECT
public:
    explicit LyricBox(QWidget* parent = nullptr);

    // WordsView
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetSelection(int start, int length) override;
    void ScrollLines(int lines) override;

    // Font size and caret size follow the screen's scale factor.
    void SetScaleFactor(float scale);
    // Creates and shows the block caret at the end of the selection (also run on every
    // SetText and whenever the box gets the focus).
    void ShowLyricCaret();

    // The logical selection, read back from the document.
    int SelectionStart() const;
    int SelectionLength() const;
    // The caret's place in viewport coordinates; empty while no caret is shown.
    QRect CaretRect() const;
    bool CaretShown() const { return m_caretShown; }
    // Height of one line of the box's font in pixels: the unit of ScrollLines.
    int LineHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ApplyColours();
    void CentreParagraphs();

    std::string m_text;
    LyricTextMap m_map;
    float m_scale = 1.0f;
    int m_caretSize = 22;
    bool m_caretShown = false;
    bool m_caretBlinkOn = true;
    QTimer* m_blink = nullptr;
};

}  // namespace lyrabell
