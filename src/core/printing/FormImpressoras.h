#pragma once

#include "platform/rtl/Variant.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TPanel;
class TSpinEdit;

// "Imprimir": where a text layout sends its output. The printers registered in `impressora`
// come first, then the printers of this computer; the chosen printer's port (the registered
// port, or the system queue name) shows beside "Porta :". "Imprimir em Arquivo" sends the output
// to a file ("<Arquivo>") whatever printer is chosen. OK without a port says "Escolha a
// impressora." and keeps the dialog open.
class TFormImpressoras : public TForm
{
    Q_OBJECT
public:
    explicit TFormImpressoras(QWidget *parent = nullptr);

    // The chosen port after OK.
    QString Porta() const { return porta_; }
    int Copias() const;

    // The ports of ComboBox1's items, position by position (the hidden list of the original).
    QStringList ListPorta;

    void FormCreate(QObject *Sender);
    void ComboBox1Change(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Button3Click(QObject *Sender);

    // "Propriedades...": the system's print dialog (whose settings the text layouts do not
    // use). Replaceable, so that tests never open it.
    std::function<void(QWidget *parent)> AbrePropriedades;

    TPanel *PanelMensagem;
    TComboBox *ComboBox1;
    TLabel *LabelPorta;
    TLabel *LabelCopias;
    TSpinEdit *SpinEdit1;
    TCheckBox *CheckArq;
    TButton *Button1;
    TButton *Button2;
    TButton *Button3;

private:
    QString porta_;
};

// The printer dialog while it is shown (null otherwise).
extern QPointer<TFormImpressoras> FormImpressoras;

// The printer dialog with the message in its message panel. Confirmed: saida becomes the array
// [port, 0, 0, copies]; cancelled: saida becomes unassigned. The first argument is not used.
void EscolheImpressora(const QString &naoUsado, const QString &mensagem, Variant &saida);
// The printer dialog without a message: the chosen port, or '' when cancelled.
void EscolhePortaImpressora(QString &porta);

// A printer the user chose in the printer dialog: its port (trimmed, never empty) and the
// number of copies (at least one).
struct TImpressoraEscolhida
{
    QString Porta;
    int Copias = 1;
};
// The printer dialog with `mensagem` in its message panel: true with the chosen printer in
// `escolha`, false when the user cancelled or gave no port.
bool EscolheImpressora(TImpressoraEscolhida &escolha, const QString &mensagem = QString());
