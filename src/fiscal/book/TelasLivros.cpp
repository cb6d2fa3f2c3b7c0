/*
 * Moves the shared export options between the registry and a screen's controls, and builds the tab
 * with the two typed settlement amounts. Reading and writing use the same value names, so a name
 * changed in one function must change in the other too.
 */
#include "fiscal/book/TelasLivros.h"

#include "fiscal/ControlesTelaFiscal.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "shell/RegistroWindows.h"

#include <QVBoxLayout>

void LeRegistroLivros(const TControlesRegistroLivros &c, const TPadroesRegistroLivros &padroes)
{
    TRegistroWindows registro;
    c.Inicio->SetDateTime(registro.LerData(QStringLiteral("DtiSintegra"), QString()));
    // Inicio must be filled before this line, because a missing end date is copied from the
    // control and not from the registry.
    c.Fim->SetDateTime(padroes.FimComoInicio && !registro.Existe(QStringLiteral("DtfSintegra"))
                           ? c.Inicio->DateTime()
                           : registro.LerData(QStringLiteral("DtfSintegra"), QString()));
    // The default is used only when the name does not exist: a text stored as empty stays empty.
    const auto texto = [&registro](const QString &nome, const QString &padrao) {
        return registro.Existe(nome) ? registro.LerString(nome) : padrao;
    };
    c.Especie->SetText(texto(QStringLiteral("EspSintegra"), padroes.Especie));
    // A stored number outside 0 to 1 is pulled to the nearer end: 5 selects 1 and -3 selects 0.
    c.Finalidade->SetItemIndex(qBound(0, registro.LerInteiro(QStringLiteral("FinSintegra")), 1));
    c.ModeloNF->SetText(texto(QStringLiteral("ModNFSintegra"), padroes.Modelo));
    c.ModeloNFDev->SetText(texto(QStringLiteral("ModNFdevSintegra"), padroes.Modelo));
    c.Local->SetText(registro.LerString(QStringLiteral("DirSintegra")));
}

void GravaRegistroLivros(const TControlesRegistroLivros &c)
{
    TRegistroWindows registro;
    registro.GravarData(QStringLiteral("DtiSintegra"), c.Inicio->DateTime());
    registro.GravarData(QStringLiteral("DtfSintegra"), c.Fim->DateTime());
    registro.GravarString(QStringLiteral("EspSintegra"), c.Especie->Text());
    registro.GravarInteiro(QStringLiteral("FinSintegra"), c.Finalidade->ItemIndex());
    registro.GravarString(QStringLiteral("ModNFSintegra"), c.ModeloNF->Text());
    registro.GravarString(QStringLiteral("ModNFdevSintegra"), c.ModeloNFDev->Text());
    registro.GravarString(QStringLiteral("DirSintegra"), c.Local->Text());
}

// Both pointers are set here, so the caller must not use them before this call.
void MontaAbaApuracao(QWidget *aba, TEdit *&edit06, TEdit *&edit09)
{
    auto *apuracao = new QVBoxLayout(aba);
    auto *grade = new QGridLayout;
    apuracao->addLayout(grade);
    apuracao->addStretch(1);
    edit06 =
        ControleRotulado<TEdit>(aba, grade, 0, "Edit06", "06- Valor total de \"Outros créditos\"");
    edit09 = ControleRotulado<TEdit>(aba, grade, 1, "Edit09",
                                     "09- Valor total de \"Saldo credor do período anterior\"");
}
