/*
 * Builds the controls of a filter form at run time, placed at pixel positions chosen by the
 * caller. Each Criar method gets a named, visible control from Novo, sets its content, then its
 * position, and returns a plain pointer to it. Controls are constructed on parent_, while the
 * image module behind the button glyphs is constructed on owner_ and shared by the buttons of one
 * creator.
 */
#include "reports/filters/CriadorComponentes.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "reports/filters/DMBotao.h"

#include <QDate>

TCriadorComponentes::TCriadorComponentes(QWidget *owner, QWidget *parent)
    : owner_(owner), parent_(parent)
{
}

template <class T> T *TCriadorComponentes::Novo(const QString &nome)
{
    auto *controle = new T(parent_.data());
    controle->setObjectName(nome);
    // Qt keeps a child hidden when it is added to a parent already on screen, so it must be shown
    // explicitly.
    controle->setVisible(true);
    return controle;
}

TDMBotao *TCriadorComponentes::DMBotao()
{
    // Created on the first button, then reused.
    if (!dmBotao_)
        dmBotao_ = new TDMBotao(owner_.data());
    return dmBotao_;
}

TLabel *TCriadorComponentes::CriarLabel(const QString &nome, const QString &caption, int left,
                                        int top)
{
    auto *label = Novo<TLabel>(nome);
    label->SetCaption(caption);
    // No width is passed in, so the size comes from the caption, which must be set first.
    label->adjustSize();
    label->move(left, top);
    return label;
}

TBitBtn *TCriadorComponentes::CriarBotao(const QString &nome, int left, int top)
{
    auto *botao = Novo<TBitBtn>(nome);
    botao->SetGlyph(DMBotao()->ImButtons->Icon(0));
    botao->SetBounds(left, top, 24, 21);
    return botao;
}

TEdit *TCriadorComponentes::CriarEdit(const QString &nome, int left, int width, int top, TColor cor)
{
    auto *edit = Novo<TEdit>(nome);
    edit->SetText(QString());
    edit->SetColor(cor);
    // The parameters run left, width, top, but SetBounds takes left, top, width.
    edit->SetBounds(left, top, width, AlturaControle);
    return edit;
}

TDateTimePicker *TCriadorComponentes::CriarData(const QString &nome, int left, int width, int top,
                                                TColor cor)
{
    auto *data = Novo<TDateTimePicker>(nome);
    data->SetDate(QDate::currentDate());
    data->SetColor(cor);
    data->SetBounds(left, top, width, AlturaControle);
    return data;
}

TComboBox *TCriadorComponentes::CriarComboBox(const QString &nome, int left,
                                              const QStringList &itens, int width, int top)
{
    auto *combo = Novo<TComboBox>(nome);
    combo->SetStyle(csDropDownList);
    combo->Items().Assign(itens);
    // Starts with nothing chosen, so reading the index before the user picks gives -1.
    combo->SetItemIndex(-1);
    combo->SetBounds(left, top, width, AlturaControle);
    return combo;
}

TRadioGroup *TCriadorComponentes::CriarRadioGroup(const QString &nome, int left,
                                                  const QStringList &itens, const QString &caption,
                                                  int colunas, int altura, int width, int top)
{
    auto *radio = Novo<TRadioGroup>(nome);
    radio->SetCaption(caption);
    radio->SetColumns(colunas);
    radio->Items().Assign(itens);
    // Unlike the combo box, the first option is preselected; an empty list has no item 0 and gets
    // -1.
    radio->SetItemIndex(itens.isEmpty() ? -1 : 0);
    radio->SetBounds(left, top, width, altura);
    return radio;
}
