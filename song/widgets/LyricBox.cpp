#include "song/widgets/LyricBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "song/LyricDisplay.h"
#include "song/MainWindowLayout.h"

namespace lyrabell {

namespace {

// Decodes one UTF-8 character at i; an invalid or cut sequence yields U+FFFD for one byte.
char32_t DecodeUtf8(const std::string& s, size_t& i) {
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

LyricTextMap::LyricTextMap(const std::string& utf8) {
    size_t i = 0;
    int doc = 0;
    while (i < utf8.size()) {
        const char32_t cp = DecodeUtf8(utf8, i);
        m_documentPos.push_back(doc);
        if (cp == U'\r') {
            m_documentText.append(QLatin1Char('\n'));
            ++doc;
            if (i < utf8.size() && utf8[i] == '\n') {
                // The LF of a CR LF takes no place of its own in the document.
                ++i;
                m_documentPos.push_back(doc);
            }
        } else if (cp == U'\n') {
            m_documentText.append(QLatin1Char('\n'));
            ++doc;
        } else if (cp >= 0x10000) {
            m_documentText.append(QChar(QChar::highSurrogate(cp)));
            m_documentText.append(QChar(QChar::lowSurrogate(cp)));
            doc += 2;
        } else {
            m_documentText.append(QChar(static_cast<char16_t>(cp)));
            ++doc;
        }
    }
    m_documentPos.push_back(doc);
}

int LyricTextMap::DocumentPosition(int logical) const {
    const int clamped = std::clamp(logical, 0, Length());
    return m_documentPos[static_cast<size_t>(clamped)];
}

int LyricTextMap::LogicalStart(int document) const {
    const auto it = std::upper_bound(m_documentPos.begin(), m_documentPos.end(), document);
    if (it == m_documentPos.begin()) return 0;
    return static_cast<int>(it - m_documentPos.begin()) - 1;
}

int LyricTextMap::LogicalEnd(int document) const {
    const auto it = std::lower_bound(m_documentPos.begin(), m_documentPos.end(), document);
    if (it == m_documentPos.end()) return Length();
    return static_cast<int>(it - m_documentPos.begin());
}

LyricBox::LyricBox(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("Words"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setReadOnly(true);
    // Read-only, but the user may still select and copy (the standard context menu of a
    // read-only box offers Copy and Select All).
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The box's own thin text cursor gives way to the block caret.
    setCursorWidth(0);

    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setPointSizeF(kWordsFontPoints);
    setFont(font);
    ApplyColours();

    m_blink = new QTimer(this);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretBlinkOn = !m_caretBlinkOn;
        viewport()->update();
    });
    connect(this, &QTextEdit::cursorPositionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
}

void LyricBox::ApplyColours() {
    // The box stands on the desktop's menu colour: the window colour of the palette the
    // style gives to menus. The selection is the highlight; it keeps the active colours when
    // the box has no focus, so the line to sing stays visible while the user clicks labels.
    QPalette pal = palette();
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, menu);
        pal.setColor(group, QPalette::Window, menu);
    }
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

void LyricBox::CentreParagraphs() {
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
}

void LyricBox::SetText(const std::string& text) {
    m_text = text;
    m_map = LyricTextMap(text);
    setPlainText(m_map.DocumentText());
    CentreParagraphs();
    QTextCursor start(document());
    setTextCursor(start);
    verticalScrollBar()->setValue(0);
    ShowLyricCaret();
}

std::string LyricBox::Text() const {
    return m_text;
}

void LyricBox::SetSelection(int start, int length) {
    // A start before the text (a line that is not in the sheet) is not accepted: the
    // selection stays as it was.
    if (start < 0) return;
    const int from = m_map.DocumentPosition(start);
    const int last = document()->characterCount() - 1;
    const int to = m_map.DocumentPosition(start + std::max(0, length));
    QTextCursor cursor(document());
    cursor.setPosition(std::min(from, last));
    cursor.setPosition(std::min(to, last), QTextCursor::KeepAnchor);
    // Like the box's own selection call, this brings the caret into view.
    setTextCursor(cursor);
}

void LyricBox::ScrollLines(int lines) {
    QScrollBar* bar = verticalScrollBar();
    // The scroll bar clamps at its maximum: the box stops at its last line by itself.
    bar->setValue(bar->value() + lines * LineHeight());
}

int LyricBox::LineHeight() const {
    const QTextBlock first = document()->firstBlock();
    const QTextLayout* layout = first.layout();
    if (layout && layout->lineCount() > 0) {
        return static_cast<int>(std::lround(layout->lineAt(0).height()));
    }
    return fontMetrics().lineSpacing();
}

void LyricBox::SetScaleFactor(float scale) {
    m_scale = scale;
    QFont f = font();
    f.setPointSizeF(static_cast<double>(kWordsFontPoints * scale));
    setFont(f);
    m_caretSize = LyricCaretSize(scale);
    viewport()->update();
}

void LyricBox::ShowLyricCaret() {
    m_caretSize = LyricCaretSize(m_scale);
    m_caretShown = true;
    m_caretBlinkOn = true;
    const int flash = QApplication::styleHints()->cursorFlashTime();
    if (flash > 0) {
        m_blink->start(flash / 2);
    } else {
        m_blink->stop();
    }
    viewport()->update();
}

int LyricBox::SelectionStart() const {
    return m_map.LogicalStart(textCursor().selectionStart());
}

int LyricBox::SelectionLength() const {
    const QTextCursor c = textCursor();
    return std::max(0, m_map.LogicalEnd(c.selectionEnd()) - m_map.LogicalStart(c.selectionStart()));
}

QRect LyricBox::CaretRect() const {
    if (!m_caretShown) return {};
    // The caret's top left corner stands where the text cursor (the selection's end) is.
    const QRect at = cursorRect(textCursor());
    return QRect(at.left(), at.top(), m_caretSize, m_caretSize);
}

void LyricBox::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (!m_caretShown || !m_caretBlinkOn) return;
    QPainter painter(viewport());
    painter.fillRect(CaretRect(), QColor(128, 128, 128));
}

void LyricBox::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    ShowLyricCaret();
}

void LyricBox::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // Losing the focus destroys the caret; the next text or focus creates it again.
    m_caretShown = false;
    m_blink->stop();
    viewport()->update();
}

}  // namespace lyrabell
