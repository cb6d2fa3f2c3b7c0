#pragma once

#include "platform/ui/Colors.h"

#include <QList>
#include <QObject>
#include <functional>

class QWidget;
class TColumn;
class TDataSet;

// The focus look of every input control: a strong blue background ($C08000) with white bold
// text while it has the focus, white with black regular text when the focus leaves.
constexpr TColor CorDestaque = TColor(0xC08000);

// The highlight look for a data-aware edit, combo box or memo, an edit, masked edit, memo or
// date picker (background, font colour, bold), or for a grid column (its colour and font).
// Other senders are left alone.
void DestacaControle(QObject *sender);
void DestacaControle(TColumn *coluna);
// The rest look for a data-aware edit, combo box or memo, a memo or a date picker; for an edit
// or masked edit only when it is enabled (a disabled one keeps its colour). Grid columns and
// other senders are left alone.
void RestauraCorControle(QObject *sender);

// OnEnter of the party CNPJ/CPF edit: while the party dataset of the main data module is being
// edited or inserted, its field parcnpjcpf loses its edit mask (the user types the document
// freely); then the highlight look. That module installs the reader of its party dataset; the
// previous reader is returned.
void DestacaControleCNPJCPF(QObject *sender);
using TLeitorDataSetParceiro = std::function<TDataSet *()>;
TLeitorDataSetParceiro DefineDataSetParceiro(TLeitorDataSetParceiro leitor);

// Wires one control: the focus look (DestacaControle/RestauraCorControle as OnEnter/OnExit when
// the control has none) and, on request, key filters on an edit without its own OnKeyPress,
// run in the order decimal, numbers, upper case, letters. Owned by the control; the Aceitar…
// calls chain: TCompCtrl::Cria(EditQtde)->AceitarNumeros().
class TCompCtrl : public QObject
{
    Q_OBJECT
public:
    explicit TCompCtrl(QWidget *controle);
    static TCompCtrl *Cria(QWidget *controle) { return new TCompCtrl(controle); }

    QWidget *Controle() const { return controle_; }

    TCompCtrl *AceitarDecimal();
    TCompCtrl *AceitarNumeros();
    TCompCtrl *AceitarMaiusculas();
    TCompCtrl *AceitarLetras();

    bool Decimal() const { return decimal_; }
    bool Numeros() const { return numeros_; }
    bool Maiusculas() const { return maiusculas_; }
    bool Letras() const { return letras_; }

    // The key handler installed by the Aceitar… calls.
    void FiltraTecla(QObject *sender, QChar &key);

private:
    TCompCtrl *InstalaFiltro();

    QWidget *controle_;
    bool decimal_ = false;
    bool numeros_ = false;
    bool maiusculas_ = false;
    bool letras_ = false;
    bool filtroInstalado_ = false;
};

// Enables or disables a group of controls: data-aware edits, grids, check boxes and memos
// become read-only instead; with usaCor, edits and masked edits take the colour (clBtnFace
// when disabling).
void HabilitaControlesOpcaoCor(const QList<QWidget *> &controles, bool habilitado, TColor cor,
                               bool usaCor);
void HabilitaControlesCor(const QList<QWidget *> &controles, bool habilitado, TColor cor);
void HabilitaControles(const QList<QWidget *> &controles, bool habilitado);
