/*
 * Gives each plain QLineEdit of the program an accessible object that answers the toolkit's text
 * and editable-text interfaces. Text is read through shownText, so a password field gives only its
 * dots, and the offsets match the field's characters one for one. Boundary queries turn the
 * toolkit's boundary kind into a TextUnit, find the segment in the shown text with SegmentBefore,
 * SegmentAt or SegmentAfter, and split it back into text and offsets. Edits go through setText or
 * replaceIfEditable, and both leave a read-only field alone.
 */
#include "gui/accessibility/LineEditAccessible.h"

#include "core/accessibility/TextSegments.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>

namespace {

// What an assistive tool asks for by the kind of boundary. A line edit holds a single line, which
// is also its paragraph and its whole text.
TextUnit UnitOf(QAccessible::TextBoundaryType boundaryType)
{
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        return TextUnit::Character;
    case QAccessible::WordBoundary:
        return TextUnit::Word;
    case QAccessible::SentenceBoundary:
        return TextUnit::Sentence;
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        break;
    }
    // Paragraph, line and no boundary all come here, as does any kind the switch does not list;
    // each of them covers the field's one line.
    return TextUnit::Line;
}

// The segment's bounds go to the caller's offsets even when it is empty. A negative start gives an
// empty string, while the offsets still carry that start.
QString TextOf(const QString& text, TextSegment segment, int* startOffset, int* endOffset)
{
    *startOffset = segment.start;
    *endOffset = segment.end;
    return segment.start < 0 ? QString() : text.mid(segment.start, segment.end - segment.start);
}

// The offsets that stand for a place rather than a position.
constexpr int EndOfText = -1;
// resolvedOffset turns these into positions: -1 becomes the character count and -2 the caret's
// position.
constexpr int Caret = -2;

// The toolkit asks this factory for an object's accessible interface. It answers only when the
// class name is exactly QLineEdit, so a subclass of the field gets no object here; null leaves the
// object to the toolkit.
QAccessibleInterface* AccessibleLineEdit(const QString& className, QObject* object)
{
    // A spin box reads its own field, which stays out of the tree as the toolkit keeps it.
    if (className != QLatin1StringView("QLineEdit") || object->objectName() == QLatin1StringView("qt_spinbox_lineedit"))
        return nullptr;
    // The cast confirms that the object really is a line edit, not just something reporting that
    // class name.
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit ? new LineEditAccessible(edit) : nullptr;
}

} // namespace

LineEditAccessible::LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

// The static cast holds because the only constructor takes a QLineEdit.
QLineEdit* LineEditAccessible::lineEdit() const { return static_cast<QLineEdit*>(widget()); }

// The text as the field shows it. A password field shows a dot for each character, or nothing.
QString LineEditAccessible::shownText() const
{
    const QLineEdit* edit = lineEdit();
    const QString shown = edit->displayText();
    if (edit->echoMode() == QLineEdit::Normal)
        return shown;
    // Each character of the display text becomes the style's password character. For example, five
    // characters typed give five dots, so offsets still line up with the field.
    const QChar dot(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    return QString(shown.size(), dot);
}

int LineEditAccessible::resolvedOffset(int offset) const
{
    // For example, in "hello", -1 resolves to 5 and -2 to wherever the caret stands.
    if (offset == EndOfText)
        return characterCount();
    return offset == Caret ? cursorPosition() : offset;
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    // The value is the shown text, so a password's own characters are never read out.
    if (t == QAccessible::Value)
        return shownText();
    const QString text = QAccessibleWidget::text(t);
    // An empty description falls back to the placeholder, so a field that has only a placeholder
    // still describes itself.
    if (text.isEmpty() && t == QAccessible::Description)
        return lineEdit()->placeholderText();
    return text;
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    QLineEdit* edit = lineEdit();
    // A value set by an assistive tool gets the same checks as typing. A read-only field ignores
    // it, and only text the validator calls Acceptable is set; validate may adjust newText in
    // place first.
    if (edit->isReadOnly())
        return;
    QString newText = text;
    int position = 0;
    if (edit->validator() && edit->validator()->validate(newText, position) != QValidator::Acceptable)
        return;
    edit->setText(newText);
}

QAccessible::State LineEditAccessible::state() const
{
    // Editable is always set and readOnly says whether edits take effect. Any echo mode but Normal
    // counts as a password.
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = lineEdit()->isReadOnly();
    state.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Casting this to each interface base gives the pointer the toolkit expects for that
    // interface.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QLineEdit* edit = lineEdit();
    // The field has at most one selection, index 0. With none, both offsets stay 0.
    if (selectionIndex != 0 || !edit->hasSelectedText())
        return;
    *startOffset = edit->selectionStart();
    *endOffset = edit->selectionEnd();
}

int LineEditAccessible::selectionCount() const { return lineEdit()->hasSelectedText() ? 1 : 0; }

void LineEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Only index 0 is acted on; the end offset is turned into a length for the field.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const { return lineEdit()->cursorPosition(); }

void LineEditAccessible::setCursorPosition(int position) { lineEdit()->setCursorPosition(position); }

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    // An end of -1 means the end of the text, so in "hello" text(2, -1) gives "llo". A negative
    // start, or a start past the end, gives an empty string.
    if (endOffset == EndOfText)
        endOffset = characterCount();
    if (startOffset < 0 || startOffset > endOffset)
        return QString();
    return shownText().mid(startOffset, endOffset - startOffset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    const QString shown = shownText();
    // The before, after and at queries share one shape: resolve the offset, map the boundary, and
    // find the segment in the shown text.
    return TextOf(shown, SegmentBefore(shown, resolvedOffset(offset), UnitOf(boundaryType)), startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    const QString shown = shownText();
    return TextOf(shown, SegmentAfter(shown, resolvedOffset(offset), UnitOf(boundaryType)), startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    const QString shown = shownText();
    return TextOf(shown, SegmentAt(shown, resolvedOffset(offset), UnitOf(boundaryType)), startOffset, endOffset);
}

// The display text has the same length as shownText in every echo mode.
int LineEditAccessible::characterCount() const { return int(lineEdit()->displayText().size()); }

// Measured from the caret, the one place in the field whose position the line edit tells: the
// middle of the rectangle it gives for the caret.
QRect LineEditAccessible::characterRect(int offset) const
{
    const QString shown = shownText();
    if (offset < 0 || offset >= shown.size())
        return QRect();
    const QLineEdit* edit = lineEdit();
    const QFontMetrics metrics(edit->font());
    // For example, with the caret at 2 and offset 4, the box starts at the caret's middle plus the
    // width of shown characters 2 and 3. With offset 0, it starts that far left by the width of
    // characters 0 and 1. The box's width is that of the one character, and its top and height are
    // the caret's.
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretOffset = edit->cursorPosition();
    const int fromCaret = offset >= caretOffset
                              ? metrics.horizontalAdvance(shown.mid(caretOffset, offset - caretOffset))
                              : -metrics.horizontalAdvance(shown.mid(offset, caretOffset - offset));
    const QRect box(qRound(QRectF(caret).center().x()) + fromCaret, caret.top(),
                    metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height());
    // The box is in the field's coordinates and is mapped to the screen's for the caller.
    return QRect(edit->mapToGlobal(box.topLeft()), box.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    // The point arrives in screen coordinates and is mapped into the field's before the field is
    // asked.
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

// Moving the caret to the far end first and back to the near one leaves the whole range in view.
void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// The field has one font and colour throughout, so its text is one run with nothing to report.
QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int length = characterCount();
    // Any offset from 0 to the length, the end included, lies in the one run. In "hello", offset 5
    // gives the run 0 to 5; other offsets give -1 for both bounds.
    const bool inside = resolvedOffset(offset) >= 0 && resolvedOffset(offset) <= length;
    *startOffset = inside ? 0 : -1;
    *endOffset = inside ? length : -1;
    return QString();
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    // Delete replaces the range with nothing, and insert replaces an empty range at the offset.
    replaceIfEditable(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text) { replaceIfEditable(offset, offset, text); }

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    replaceIfEditable(startOffset, endOffset, text);
}

void LineEditAccessible::replaceIfEditable(int startOffset, int endOffset, const QString& text)
{
    QLineEdit* edit = lineEdit();
    const QString current = edit->text();
    // Rejected are a read-only field, a negative start, a reversed range and an end past the text.
    // The real text is edited, not the shown one: in "hello", replacing 1 to 3 with "EY" gives
    // "hEYlo".
    if (edit->isReadOnly() || startOffset < 0 || startOffset > endOffset || endOffset > current.size())
        return;
    edit->setText(QString(current).replace(startOffset, endOffset - startOffset, text));
}

void InstallAccessibleLineEdits() { QAccessible::installFactory(AccessibleLineEdit); }
