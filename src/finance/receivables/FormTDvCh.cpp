/*
 * Screen for the cheque-return types, built on the shared simple-table form. The constructor does
 * the work: it describes the tdvch table in a configuration, gives that to Configura together with
 * the data module's query and source, and places four edits bound to the same source on one page.
 * The query belongs to the data module, so the form needs ObtemDMFin before anything else can be
 * bound.
 */
#include "finance/receivables/FormTDvCh.h"

#include "core/controls/CompCtrl.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "registrations/DMFin.h"

#include <QGridLayout>

QPointer<TFormTDvCh> FormTDvCh;

TFormTDvCh::TFormTDvCh(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTDvCh"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Devolução de Cheques"));
    resize(560, 280);
    TDMFin *dm = ObtemDMFin();

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("TIPOS DE DEVOLUÇÃO DE CHEQUE [v14.09.22.02]");
    configuracao.DicaListagem = QStringLiteral("Listagem de Tipos de Devoluções de Cheques");
    configuracao.ContextoAjuda = 75;
    configuracao.CampoChave = QStringLiteral("tdvchcod");
    configuracao.CampoDescricao = QStringLiteral("tdvchdes");
    configuracao.ObjetoExclusao = QStringLiteral("o Tipo de Devolução de Cheque");
    configuracao.SQLBusca = QStringLiteral(
        "select tdvchcod, tdvchdes from tdvch where tdvchdes like :0 order by tdvchdes");
    configuracao.CampoFocoBusca = QStringLiteral("tdvchdes");
    configuracao.TituloListagem = QStringLiteral("Tipos de Devoluções de Cheques");
    configuracao.SQLListagem =
        QStringLiteral("select tdvchcod,tdvchdes from tdvch order by tdvchdes");
    Configura(dm->QueryTDvCh, dm->DsTDvCh, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Tipo de Devolução"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEditDescricao = EditRegistro(TabSheet1, grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), dm->DsTDvCh, "tdvchdes", 40);
    DBEditAlinea = EditRegistro(TabSheet1, grade, 1, "DBEditAlinea", QStringLiteral("Alíneas"),
                                dm->DsTDvCh, "tdvchalinea", 9, false);
    // This column holds the numeric return reason, so the edit gets an input control that accepts
    // digits; the other three edits take text.
    TCompCtrl::Cria(DBEditAlinea)->AceitarNumeros();
    DBEditSigla = EditRegistro(TabSheet1, grade, 2, "DBEditSigla", QStringLiteral("Sigla"),
                               dm->DsTDvCh, "tdvchsigla", 2);
    DBEditMotivo = EditRegistro(TabSheet1, grade, 3, "DBEditMotivo", QStringLiteral("Motivo"),
                                dm->DsTDvCh, "tdvchmotivo", 60);
    grade->setColumnStretch(1, 1);
    // The fields fill rows 0 to 3, so the empty row 4 takes the spare height and keeps them at the
    // top. A fifth field would need this index moved to 5.
    grade->setRowStretch(4, 1);
}

TFormTDvCh::~TFormTDvCh() = default;
