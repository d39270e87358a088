#include "combobox.h"
#include "keyascii.h"
#include "textcolors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStylePainter>
#include <QWheelEvent>

namespace {
// The system window colour, the classic boxes' back colour.
constexpr std::uint32_t kWindowBackground = 0x80000005;

// Handed to a new line edit so that Qt builds no completer over the list for
// it; taken back at once, and shared by every box.
QCompleter *PlaceholderCompleter()
{
    static QPointer<QCompleter> completer;
    if (!completer) {
        completer = new QCompleter(qApp);
        completer->setCompletionMode(QCompleter::InlineCompletion);
    }
    return completer;
}

}  // namespace

ComboBox::ComboBox(QWidget *parent, int style) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!quiet_)
            Choose(index);
    });
    SetStyle(style);
}

void ComboBox::SetStyle(int style)
{
    style_ = style == DropdownList ? DropdownList : DropdownCombo;
    const bool editable = style_ == DropdownCombo;
    if (editable == isEditable())
        return;
    quiet_ = true;
    if (editable) {
        // setEditable would also build the drop-down list and a completer at
        // once, most of the cost of a window with many boxes; the list is
        // built when first dropped, and typing completes nothing.
        auto *edit = new QLineEdit(this);
        edit->setPalette(palette());
        edit->setCompleter(PlaceholderCompleter());
        setLineEdit(edit);
        edit->setCompleter(nullptr);
    } else {
        setEditable(false);
    }
    quiet_ = false;
    if (editable) {
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->setReadOnly(locked_);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { OnEdited(); });
        // Qt chooses the entry equal to the text when editing finishes (focus
        // leaving the box, Enter in the edit): typing chooses nothing here.
        QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
        lastText_ = List(listIndex_);
        ShowIndex(listIndex_);
    } else {
        lastText_.clear();
        ShowIndex(listIndex_);
    }
    ApplyColors();
}

void ComboBox::AddItem(const QString &item, int index)
{
    if (index < 0 || index > count())
        index = count();
    quiet_ = true;
    insertItem(index, item, 0);
    quiet_ = false;
    if (listIndex_ >= index)
        ++listIndex_;
    ShowIndex(listIndex_);
}

void ComboBox::Clear()
{
    quiet_ = true;
    clear();
    quiet_ = false;
    listIndex_ = -1;
    const bool hadText = isEditable() && !lastText_.isEmpty();
    lastText_.clear();
    ShowIndex(-1);
    if (hadText)
        emit Change();
}

QString ComboBox::List(int i) const
{
    return i >= 0 && i < count() ? itemText(i) : QString();
}

int ComboBox::ItemData(int i) const
{
    return i >= 0 && i < count() ? itemData(i).toInt() : 0;
}

void ComboBox::SetItemData(int i, int data)
{
    if (i >= 0 && i < count())
        setItemData(i, data);
}

bool ComboBox::SetListIndex(int index)
{
    if (index < -1 || index >= count())
        return false;
    listIndex_ = index;
    if (isEditable() && index < 0)
        lastText_.clear();   // choosing no entry empties the edit, as the classic box does
    ShowIndex(index);
    if (isEditable())
        lastText_ = lineEdit()->text();
    emit Click();
    return true;
}

QString ComboBox::Text() const
{
    return isEditable() ? lineEdit()->text() : List(listIndex_);
}

bool ComboBox::SetText(const QString &text)
{
    if (!isEditable()) {
        const int i = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        return i >= 0 && SetListIndex(i);
    }
    listIndex_ = -1;
    quiet_ = true;
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(0);
    quiet_ = false;
    if (text != lastText_) {
        lastText_ = text;
        emit Change();
    }
    return true;
}

int ComboBox::SelStart() const
{
    if (!isEditable())
        return 0;
    const QLineEdit *e = lineEdit();
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void ComboBox::SetSelStart(int start)
{
    if (isEditable())
        lineEdit()->setCursorPosition(qBound(0, start, int(lineEdit()->text().size())));
}

int ComboBox::SelLength() const
{
    return isEditable() ? int(lineEdit()->selectedText().size()) : 0;
}

void ComboBox::SetSelLength(int length)
{
    if (!isEditable())
        return;
    const int start = SelStart();
    const int len = qBound(0, length, int(lineEdit()->text().size()) - start);
    lineEdit()->setSelection(start, len);
}

QString ComboBox::SelText() const
{
    return isEditable() ? lineEdit()->selectedText() : QString();
}

void ComboBox::SetSelText(const QString &text)
{
    if (!isEditable())
        return;
    QString t = lineEdit()->text();
    const int start = SelStart();
    const int len = SelLength();
    t.replace(start, len, text);
    listIndex_ = -1;
    quiet_ = true;
    lineEdit()->setText(t);
    lineEdit()->setCursorPosition(start + int(text.size()));
    quiet_ = false;
    if (t != lastText_) {
        lastText_ = t;
        emit Change();
    }
}

void ComboBox::SetLocked(bool locked)
{
    locked_ = locked;
    if (isEditable())
        lineEdit()->setReadOnly(locked);
}

void ComboBox::SetForeColor(std::uint32_t color)
{
    foreColor_ = color;
    ApplyColors();
}

void ComboBox::SetBackColor(std::uint32_t color)
{
    backColor_ = color;
    ApplyColors();
}

void ComboBox::ApplyColors()
{
    SetTextColors(this, foreColor_, backColor_);
    if (isEditable())
        SetTextColors(lineEdit(), foreColor_, backColor_);
}

void ComboBox::paintEvent(QPaintEvent *event)
{
    // A list without typing given a back colour of its own shows it in its
    // text field, as the classic list does; the style would paint a button
    // face there.
    if (isEditable() || backColor_ == kWindowBackground) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.fillRect(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this),
                     palette().color(QPalette::Base));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ComboBox::showPopup()
{
    if (locked_)
        return;
    // A list built only now takes the box's font, as a font change would
    // have handed it.
    QWidget *list = view()->window();
    if (list->font() != font())
        list->setFont(font());
    QComboBox::showPopup();
}

bool ComboBox::ListBuilt() const
{
    return findChild<QAbstractItemView *>() != nullptr;
}

QSize ComboBox::sizeHint() const
{
    sizeAsked_ = true;
    return QComboBox::sizeHint();
}

QSize ComboBox::minimumSizeHint() const
{
    sizeAsked_ = true;
    return QComboBox::minimumSizeHint();
}

void ComboBox::changeEvent(QEvent *event)
{
    // Qt builds the drop-down list on a font change to hand it the font; a
    // list not built yet gets it when first dropped (showPopup). Only Qt's
    // handler forgets size hints already worked out with the old font.
    if (event->type() == QEvent::FontChange && !sizeAsked_ && !ListBuilt()) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void ComboBox::keyPressEvent(QKeyEvent *event)
{
    const int code = KeyAsciiOf(event);
    if (code != 0)
        emit KeyPress(code);
    if (code == 13) {
        // Qt would choose an entry equal to the text on Enter.
        event->accept();
        return;
    }
    if (locked_) {
        const int k = event->key();
        const bool chooses = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp
            || k == Qt::Key_PageDown || k == Qt::Key_F4 || (event->modifiers() & Qt::AltModifier)
            || (!isEditable() && k != Qt::Key_Tab && k != Qt::Key_Backtab);
        if (chooses) {
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent *event)
{
    if (locked_) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    emit GotFocus();
}

void ComboBox::Choose(int index)
{
    listIndex_ = index;
    if (isEditable())
        lastText_ = lineEdit()->text();
    emit Click();
}

void ComboBox::ShowIndex(int index)
{
    // Qt's own current entry follows ours; the editable text stays what it was
    // unless an entry is chosen.
    quiet_ = true;
    if (currentIndex() != index)
        setCurrentIndex(index);
    if (isEditable()) {
        const QString want = index >= 0 ? itemText(index) : lastText_;
        if (lineEdit()->text() != want)
            lineEdit()->setText(want);
    }
    quiet_ = false;
}

void ComboBox::OnEdited()
{
    listIndex_ = -1;
    const QString t = lineEdit()->text();
    if (t != lastText_) {
        lastText_ = t;
        emit Change();
    }
}
