/*
 * Turns a user's choice or typing in a QComboBox into control events. Items are edited through an
 * adapter that keeps no strings of its own and works straight on the combo box. Qt sends activated
 * only for user choices and textEdited only for typing, so changes made by code do not reach the
 * handlers connected here.
 */
#include "platform/ui/ComboBox.h"

#include <QLineEdit>

class TComboBox::ComboItems : public TStrings
{
public:
    explicit ComboItems(TComboBox *combo) : combo_(combo) {}
    int Count() const override { return combo_->count(); }
    QString Get(int index) const override { return combo_->itemText(index); }
    void Put(int index, const QString &s) override { combo_->setItemText(index, s); }
    void Insert(int index, const QString &s) override
    {
        const QSignalBlocker block(combo_);
        // Inserting into an empty list can make the new item current and replace the typed text,
        // so the text is read first and put back afterwards.
        const QString text = combo_->currentText();
        combo_->insertItem(index, s);
        if (combo_->isEditable())
            combo_->setEditText(text);
    }
    void Delete(int index) override
    {
        const QSignalBlocker block(combo_);
        combo_->removeItem(index);
    }
    void Clear() override
    {
        const QSignalBlocker block(combo_);
        combo_->clear();
    }

private:
    TComboBox *combo_;
};

TComboBox::TComboBox(QWidget *parent) : TQtControl<QComboBox>(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDown);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        UserEvent([this] {
            Click();
            Select();
        });
    });
}

TComboBox::~TComboBox() = default;

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    const QString text = Text();
    setEditable(style != csDropDownList);
    if (QLineEdit *edit = lineEdit()) {
        edit->disconnect(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { UserEvent([this] { Change(); }); });
        const QSignalBlocker block(this);
        setEditText(text);
    }
}

TStrings &TComboBox::Items()
{
    if (!items_)
        items_ = std::make_unique<ComboItems>(this);
    return *items_;
}

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    // Out of range means no selection: with 3 items, index 3 or -5 becomes -1.
    setCurrentIndex(index >= -1 && index < count() ? index : -1);
}

QString TComboBox::Text() const
{
    return currentText();
}

void TComboBox::SetText(const QString &text)
{
    const QSignalBlocker block(this);
    if (isEditable()) {
        setEditText(text);
    } else {
        // MatchFixedString ignores case; a text not in the list gives -1, which clears the
        // selection.
        setCurrentIndex(findText(text, Qt::MatchFixedString));
    }
}

void TComboBox::Clear()
{
    Items().Clear();
    SetText(QString());
}

void TComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}
