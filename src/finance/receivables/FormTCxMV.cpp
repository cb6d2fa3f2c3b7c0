/*
 * Screen for the cash-movement types, built on the shared simple-table form. The constructor fills
 * a configuration with the key, description, search and listing of tcxmv, hands it to Configura
 * with the data module's query and source, and then lays out two bound edits. The alter button
 * passes through tbAlterarClick, which blocks one reserved type and sends the others on to the
 * usual alter routine.
 */
#include "finance/receivables/FormTCxMV.h"

#include "core/forms/FormMens.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMFin.h"

#include <QGridLayout>

QPointer<TFormTCxMV> FormTCxMV;

TFormTCxMV::TFormTCxMV(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTCxMV"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Movimentação do Caixa"));
    resize(560, 240);
    TDMFin *dm = ObtemDMFin();

    TConfiguracao configuracao;
    configuracao.DicaListagem = QStringLiteral("Listagem de Tipos de Movimentação do Caixa");
    configuracao.ContextoAjuda = 77;
    configuracao.CampoChave = QStringLiteral("tcxmvcod");
    configuracao.CampoDescricao = QStringLiteral("tcxmvdes");
    configuracao.SQLBusca = QStringLiteral(
        "select tcxmvcod, tcxmvdes from tcxmv where tcxmvdes like :0 order by tcxmvdes");
    configuracao.CampoFocoBusca = QStringLiteral("tcxmvdes");
    configuracao.TituloListagem = QStringLiteral("Tipos de Movimentação do Caixa");
    configuracao.SQLListagem =
        QStringLiteral("select tcxmvcod,tcxmvdes from tcxmv order by tcxmvdes");
    Configura(dm->QueryTCxMv, dm->DsTCxMv, configuracao);
    tbAlterar->OnClick = [this](QObject *s) { tbAlterarClick(s); };
    tbExcluir->OnClick = [](QObject *) {};

    TabSheet1 = CriaPagina(QStringLiteral("Tipo de Movimentação"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEditDescricao = EditRegistro(TabSheet1, grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), dm->DsTCxMv, "tcxmvdes", 60);
    DBEditSigla = EditRegistro(TabSheet1, grade, 1, "DBEditSigla", QStringLiteral("Sigla"),
                               dm->DsTCxMv, "tcxmvsigla", 5);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
}

TFormTCxMV::~TFormTCxMV() = default;

// Compares the stored sigla after trimming and upper-casing, so "EL", "el" and "el " are all
// refused with a warning. With the query closed or empty the sigla is not read, and control goes
// straight to Cadastro()->Alterar(), as it does for the other types.
void TFormTCxMV::tbAlterarClick(QObject *)
{
    TQuery *q = Dados();
    if (q->Active() && !q->IsEmpty() &&
        q->FieldByName(QStringLiteral("tcxmvsigla")).AsString().trimmed().toUpper() ==
            QStringLiteral("EL")) {
        MostraMensagem(QStringLiteral("Este tipo de movimento não pode ser alterado."),
                       MENS_ADVERTENCIA);
        return;
    }
    Cadastro()->Alterar();
}
