#pragma once

#include "platform/ui/Colors.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class TBitBtn;
class TComboBox;
class TDMBotao;
class TDateTimePicker;
class TEdit;
class TLabel;
class TRadioGroup;

// Makes the filter controls: each one on the parent container, named as given and visible.
// The screen (owner) keeps the list buttons' glyph module.
class TCriadorComponentes
{
public:
    TCriadorComponentes(QWidget *owner, QWidget *parent);

    QWidget *Owner() const { return owner_; }
    QWidget *Parent() const { return parent_; }

    TLabel *CriarLabel(const QString &nome, const QString &caption, int left, int top);
    // A glyph button 24 x 21, the list glyph at the left, no caption.
    TBitBtn *CriarBotao(const QString &nome, int left, int top);
    TEdit *CriarEdit(const QString &nome, int left, int width, int top, TColor cor);
    // A date picker on the workstation's current date.
    TDateTimePicker *CriarData(const QString &nome, int left, int width, int top, TColor cor);
    // A drop-down list (no typing) holding the options, nothing chosen.
    TComboBox *CriarComboBox(const QString &nome, int left, const QStringList &itens, int width,
                             int top);
    // A radio group with the options, the first one chosen.
    TRadioGroup *CriarRadioGroup(const QString &nome, int left, const QStringList &itens,
                                 const QString &caption, int colunas, int altura, int width,
                                 int top);

    // The height of the edits, pickers and combo boxes.
    static constexpr int AlturaControle = 21;

private:
    template <class T> T *Novo(const QString &nome);
    TDMBotao *DMBotao();

    QPointer<QWidget> owner_;
    QPointer<QWidget> parent_;
    // One glyph module for every button this factory makes, owned by the screen.
    QPointer<TDMBotao> dmBotao_;
};
