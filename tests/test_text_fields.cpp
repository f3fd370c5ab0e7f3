// The text fields as a screen reader reads them: by character, word, sentence and line, at every
// offset, each answer in time.

#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

using namespace std::chrono_literals;

namespace {

// Every boundary kind these tests walk, in the order they are tried; a line edit holds one line,
// so the line, paragraph and no-boundary rows below expect the whole text.
const QList<QAccessible::TextBoundaryType> EveryBoundary = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

// The order must stay Before, At, After, because Ask picks the call's name from its Names array by
// this value's number.
enum class Call { Before, At, After };

// One answer of the text interface: the text returned and the start and end offsets it reported,
// end exclusive.
struct Piece {
    QString text;
    int start;
    int end;

    // Memberwise comparison of text, start and end, so a right text at wrong offsets still fails.
    bool operator==(const Piece&) const = default;
};

// Renders a piece for failure messages, for example "tower" 4..9.
QString Describe(const Piece& piece)
{
    return QStringLiteral("\"%1\" %2..%3").arg(piece.text).arg(piece.start).arg(piece.end);
}

// Null when the edit has no accessible interface or that interface has no text part.
QAccessibleTextInterface* TextOf(QLineEdit& edit)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
    return accessible ? accessible->textInterface() : nullptr;
}

// A spin is a failure that names the call, not a hang.
Piece Ask(Watchdog& watchdog, QLineEdit& edit, Call call, QAccessible::TextBoundaryType boundary, int offset)
{
    // Indexed by int(call), so these names must follow the order of Call.
    static const char* const Names[] = {"textBeforeOffset", "textAtOffset", "textAfterOffset"};
    // The call, offset, boundary and field text, built before the call so the watchdog can name
    // exactly what it was waiting on.
    const QString what = QStringLiteral("%1(%2, boundary %3) on \"%4\"")
                             .arg(Names[int(call)])
                             .arg(offset)
                             .arg(boundary)
                             .arg(edit.text());
    return watchdog.run(what, [&] {
        // Fetched inside the watched call, so the lookup is covered by the same time limit.
        QAccessibleTextInterface* text = TextOf(edit);
        // Offsets start at zero so a piece compares with defined values.
        Piece piece{QString(), 0, 0};
        if (call == Call::Before)
            piece.text = text->textBeforeOffset(offset, boundary, &piece.start, &piece.end);
        else if (call == Call::At)
            piece.text = text->textAtOffset(offset, boundary, &piece.start, &piece.end);
        else
            piece.text = text->textAfterOffset(offset, boundary, &piece.start, &piece.end);
        return piece;
    });
}

} // namespace

// Lets Call and Piece be QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Piece)

class TestTextFields : public QObject {
    Q_OBJECT

private slots:
    void everyBoundaryAtEveryOffsetAnswers_data();
    void everyBoundaryAtEveryOffsetAnswers();
    void piecesAreTheTextAsRead_data();
    void piecesAreTheTextAsRead();
    void passwordIsReadAsItsDots_data();
    void passwordIsReadAsItsDots();
    void everyKindOfFieldAnswers();
    void charactersAreWhereTheFieldDrawsThem_data();
    void charactersAreWhereTheFieldDrawsThem();

private:
    // Every Ask in this class goes through this one watchdog, built with 2s.
    Watchdog m_watchdog{2s};
};

// Texts chosen to reach word, sentence and surrogate-pair edge cases, including the empty text,
// where only offsets -2..1 are asked.
void TestTextFields::everyBoundaryAtEveryOffsetAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one word") << "Tower";
    QTest::newRow("two words") << "the tower";
    QTest::newRow("punctuation") << "Hi, there... (the Fool)!";
    QTest::newRow("several sentences") << "One card. Two cards? Three!  Done.";
    QTest::newRow("accents, a combining mark, a card outside the BMP")
        << QString::fromUtf8("Ünïcödé e\u0301t 🂡 straße");
    QTest::newRow("trailing spaces") << "the tower   ";
}

// Every answer is a piece of the text with its own offsets; the piece at an offset holds it, and
// the pieces before and after it meet it.
void TestTextFields::everyBoundaryAtEveryOffsetAnswers()
{
    QFETCH(QString, text);
    QLineEdit edit(text); // the caret at the end, where the words once spun
    const int length = int(text.size());
    for (QAccessible::TextBoundaryType boundary : EveryBoundary) {
        // From -2 to one past the end: -2 and -1 are the special offsets, then each real offset,
        // then length+1. For "Tower" that is offsets -2..6, nine per boundary, three calls each.
        for (int offset = -2; offset <= length + 1; ++offset) {
            const QString where = QStringLiteral("boundary %1, offset %2").arg(boundary).arg(offset);
            const Piece at = Ask(m_watchdog, edit, Call::At, boundary, offset);
            const Piece before = Ask(m_watchdog, edit, Call::Before, boundary, offset);
            const Piece after = Ask(m_watchdog, edit, Call::After, boundary, offset);
            // Only length+1 lands here; past the end all three calls must give an empty text at
            // -1..-1.
            if (offset > length) {
                for (const Piece& piece : {at, before, after})
                    QVERIFY2(piece == (Piece{QString(), -1, -1}), qPrintable(where + ": " + Describe(piece)));
                continue;
            }
            // Every answer must be a slice of the text lying inside it, with its text matching its
            // offsets.
            for (const Piece& piece : {at, before, after}) {
                QVERIFY2(piece.start >= 0 && piece.start <= piece.end && piece.end <= length,
                         qPrintable(where + ": " + Describe(piece)));
                QCOMPARE(piece.text, text.mid(piece.start, piece.end - piece.start));
            }
            // Maps the special offsets to a real place: -2 is the caret, which the constructor
            // left at the end, and -1 is the length. For "the tower", both become 9.
            const int place = offset == -2 ? edit.cursorPosition() : offset == -1 ? length : offset;
            // At the end there is no character for the piece to hold, so containment is checked
            // only before it.
            if (place < length)
                QVERIFY2(at.start <= place && place < at.end, qPrintable(where + ": " + Describe(at)));
            // The piece before must end where the piece at the offset starts, unless that piece is
            // empty.
            if (!before.text.isEmpty())
                QVERIFY2(before.end == at.start || at.text.isEmpty(), qPrintable(where + ": " + Describe(before)));
            // The piece after must start exactly where the piece at the offset ends.
            if (!after.text.isEmpty())
                QVERIFY2(after.start == at.end, qPrintable(where + ": " + Describe(after)));
        }
    }
}

void TestTextFields::piecesAreTheTextAsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Piece>("expected");

    // In "the tower", "the" is 0..3, the space 3..4 and "tower" 4..9; the rows below name pieces
    // by these offsets.
    const QString tower = QStringLiteral("the tower");
    const auto word = QAccessible::WordBoundary;
    QTest::newRow("the word after Ctrl+Left") << tower << 4 << Call::At << word << 4 << Piece{"tower", 4, 9};
    QTest::newRow("the first word") << tower << 9 << Call::At << word << 0 << Piece{"the", 0, 3};
    QTest::newRow("the space between words") << tower << 9 << Call::At << word << 3 << Piece{" ", 3, 4};
    QTest::newRow("no word at the end") << tower << 9 << Call::At << word << 9 << Piece{"", 9, 9};
    // With the caret at 0, -1 still means the end, 9, where no word starts.
    QTest::newRow("-1 is the end") << tower << 0 << Call::At << word << -1 << Piece{"", 9, 9};
    // With the caret at 4, -2 reads as offset 4, the start of "tower".
    QTest::newRow("-2 is the caret") << tower << 4 << Call::At << word << -2 << Piece{"tower", 4, 9};
    QTest::newRow("the word before the end") << tower << 9 << Call::Before << word << 9 << Piece{"tower", 4, 9};
    QTest::newRow("nothing before the first word") << tower << 9 << Call::Before << word << 2 << Piece{"", 0, 0};
    QTest::newRow("the piece after the first word") << tower << 9 << Call::After << word << 0 << Piece{" ", 3, 4};
    QTest::newRow("nothing after the last word") << tower << 9 << Call::After << word << 5 << Piece{"", 9, 9};
    // Punctuation and the following space form one piece, ", " at 2..4.
    QTest::newRow("punctuation between words") << "Hi, there!" << 0 << Call::At << word << 2 << Piece{", ", 2, 4};
    QTest::newRow("a word with letters outside ASCII") << QString::fromUtf8("Ünïcödé straße") << 0 << Call::At << word
                                                       << 10 << Piece{QString::fromUtf8("straße"), 8, 14};
    // Spaces after the last word are a piece of their own, 9..11.
    QTest::newRow("the trailing spaces") << "the tower  " << 0 << Call::At << word << 10 << Piece{"  ", 9, 11};
    QTest::newRow("past the end") << tower << 9 << Call::At << word << 10 << Piece{"", -1, -1};

    const auto character = QAccessible::CharBoundary;
    QTest::newRow("a character") << tower << 0 << Call::At << character << 4 << Piece{"t", 4, 5};
    QTest::newRow("the last character") << tower << 9 << Call::Before << character << 9 << Piece{"r", 8, 9};
    // The combining accent is a second code unit; asking at 1 returns the letter and its accent
    // together, 0..2.
    QTest::newRow("a letter with a combining accent") << QString::fromUtf8("e\u0301t") << 0 << Call::At << character
                                                      << 1 << Piece{QString::fromUtf8("e\u0301"), 0, 2};
    // The card is a surrogate pair at 1..3; asking at 2, its second half, returns the whole pair.
    QTest::newRow("a card outside the BMP")
        << QString::fromUtf8("a🂡b") << 0 << Call::At << character << 2 << Piece{QString::fromUtf8("🂡"), 1, 3};
    QTest::newRow("no character at the end") << tower << 0 << Call::At << character << 9 << Piece{"", 9, 9};

    const auto sentence = QAccessible::SentenceBoundary;
    const QString three = QStringLiteral("One. Two?  Three!");
    // A sentence carries its trailing spaces: "Two?  " runs 5..11, and "Three!" starts at 11.
    QTest::newRow("a sentence") << three << 0 << Call::At << sentence << 6 << Piece{"Two?  ", 5, 11};
    QTest::newRow("the sentence before") << three << 0 << Call::Before << sentence << 6 << Piece{"One. ", 0, 5};
    QTest::newRow("the sentence after") << three << 0 << Call::After << sentence << 6 << Piece{"Three!", 11, 17};

    // On a one-line field these three boundaries all treat the whole text as one piece.
    for (const auto& [name, boundary] :
         {std::pair{"line", QAccessible::LineBoundary}, std::pair{"paragraph", QAccessible::ParagraphBoundary},
          std::pair{"no boundary", QAccessible::NoBoundary}}) {
        QTest::addRow("%s: the whole text", name) << tower << 9 << Call::At << boundary << 4 << Piece{tower, 0, 9};
        QTest::addRow("%s: the whole text at its end", name)
            << tower << 9 << Call::At << boundary << 9 << Piece{tower, 0, 9};
        QTest::addRow("%s: nothing before", name) << tower << 9 << Call::Before << boundary << 9 << Piece{"", 0, 0};
        QTest::addRow("%s: nothing after", name) << tower << 9 << Call::After << boundary << 0 << Piece{"", 9, 9};
        QTest::addRow("%s: an empty text", name) << "" << 0 << Call::At << boundary << 0 << Piece{"", 0, 0};
    }
}

void TestTextFields::piecesAreTheTextAsRead()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(Call, call);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(int, offset);
    QFETCH(Piece, expected);
    QLineEdit edit(text);
    // Set after construction, since a new edit puts the caret at the end and offset -2 follows the
    // caret.
    edit.setCursorPosition(caret);
    const Piece piece = Ask(m_watchdog, edit, call, boundary, offset);
    QVERIFY2(piece == expected, qPrintable(Describe(piece) + " instead of " + Describe(expected)));
}

void TestTextFields::passwordIsReadAsItsDots_data()
{
    QTest::addColumn<QLineEdit::EchoMode>("mode");
    QTest::newRow("password") << QLineEdit::Password;
    QTest::newRow("password shown while edited") << QLineEdit::PasswordEchoOnEdit;
    QTest::newRow("no echo") << QLineEdit::NoEcho;
}

void TestTextFields::passwordIsReadAsItsDots()
{
    QFETCH(QLineEdit::EchoMode, mode);
    const QString secret = QStringLiteral("swordfish");
    QLineEdit edit;
    edit.setEchoMode(mode);
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, secret); // while edited, the second mode shows what is typed
    QCOMPARE(edit.text(), secret);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
    QVERIFY(accessible->state().passwordEdit);
    // Offset 0 to -1 asks for the whole text through the text interface, beside the accessible
    // value.
    QStringList read = {accessible->text(QAccessible::Value), accessible->textInterface()->text(0, -1)};
    for (QAccessible::TextBoundaryType boundary : EveryBoundary)
        for (int offset = 0; offset < secret.size(); ++offset)
            read << Ask(m_watchdog, edit, Call::At, boundary, offset).text;
    // No single letter of the secret may appear anywhere, so even one leaked character fails.
    for (const QString& text : read)
        for (const QChar letter : secret)
            QVERIFY2(!text.contains(letter), qPrintable(QStringLiteral("\"%1\" was read").arg(text)));
}

// The file dialog's name field and an editable list's field are line edits of their own kinds.
void TestTextFields::everyKindOfFieldAnswers()
{
    QFileDialog dialog;
    // Without this flag the dialog may be native and hold no child named fileNameEdit.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QComboBox addresses;
    addresses.setEditable(true);
    for (QLineEdit* field : {name, addresses.lineEdit()}) {
        field->setText(QStringLiteral("the tower"));
        QVERIFY(TextOf(*field));
        // setText leaves the caret at 9, the end, so -2 below reads from there, giving the word
        // before it, "tower".
        QCOMPARE(Ask(m_watchdog, *field, Call::At, QAccessible::WordBoundary, 9), (Piece{"", 9, 9}));
        QCOMPARE(Ask(m_watchdog, *field, Call::Before, QAccessible::WordBoundary, -2), (Piece{"tower", 4, 9}));
    }
}

void TestTextFields::charactersAreWhereTheFieldDrawsThem_data()
{
    QTest::addColumn<int>("caret");
    QTest::newRow("the caret at the start") << 0;
    QTest::newRow("the caret between the words") << 4;
    QTest::newRow("the caret at the end") << 9;
}

// Each character's box lies after the one before it, and a point in its first quarter is the
// character's own offset: what a screen reader's mouse review reads back.
void TestTextFields::charactersAreWhereTheFieldDrawsThem()
{
    QFETCH(int, caret);
    QLineEdit edit(QStringLiteral("the tower"));
    // Width gives the text room so each character's box can lie inside the field.
    edit.resize(300, edit.sizeHint().height());
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setCursorPosition(caret);
    QAccessibleTextInterface* text = TextOf(edit);
    // The field in global coordinates, the ones the box checks below are made in.
    const QRect field(edit.mapToGlobal(QPoint(0, 0)), edit.size());
    int previousRight = field.left();
    for (int offset = 0; offset < edit.text().size(); ++offset) {
        const QRect box = text->characterRect(offset);
        // Boxes may overlap their neighbour by a pixel of slack, but never start further back.
        QVERIFY2(
            field.contains(box) && box.left() >= previousRight - 1,
            qPrintable(QStringLiteral("offset %1 at x %2, after %3").arg(offset).arg(box.left()).arg(previousRight)));
        // A point a quarter in, at mid-height: a box at left 10 and 8 wide is probed at x 12.
        QCOMPARE(text->offsetAtPoint(QPoint(box.left() + box.width() / 4, box.center().y())), offset);
        previousRight = box.right();
    }
    // Offset 9 is past the last character, so no box is expected.
    QCOMPARE(text->characterRect(9), QRect());
}

CARDIVEX_GUI_TEST_MAIN(TestTextFields)
#include "test_text_fields.moc"
