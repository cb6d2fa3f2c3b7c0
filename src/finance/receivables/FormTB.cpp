/*
 * Builds the maintenance screen for write-off types on top of the simple-table base form. The
 * constructor describes the table in a configuration, hands it over together with the data
 * module's query and source, and then adds one page with a single edit bound to the same source.
 */
#include "finance/receivables/FormTB.h"

#include "finance/receivables/MontagemRegistros.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "registrations/DMFin.h"

#include <QGridLayout>

QPointer<TFormTB> FormTB;

TFormTB::TFormTB(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTB"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Baixa"));
    resize(520, 220);
    TDMFin *dm = ObtemDMFin();

    TConfiguracao configuracao;
    configuracao.DicaListagem = QStringLiteral("Listagem de Tipos de Baixa");
    configuracao.ContextoAjuda = 75;
    configuracao.CampoChave = QStringLiteral("tbcod");
    configuracao.CampoDescricao = QStringLiteral("tbdes");
    configuracao.ObjetoExclusao = QStringLiteral("o Tipo de Baixa");
    configuracao.SQLBusca =
        QStringLiteral("select tbcod, tbdes from tb where tbdes like :0 order by tbdes");
    configuracao.CampoFocoBusca = QStringLiteral("tbdes");
    configuracao.TituloListagem = QStringLiteral("Tipos de Baixa");
    configuracao.SQLListagem = QStringLiteral("select tbcod,tbdes from tb order by tbdes");
    // The configuration is complete before this call; statements and captions set on the local
    // variable afterwards would come too late.
    Configura(dm->QueryTB, dm->DsTB, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Tipo de Baixa"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEditDescricao = EditRegistro(TabSheet1, grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), dm->DsTB, "tbdes", 40);
    grade->setColumnStretch(1, 1);
    // Row 1 holds no control and takes the spare height, keeping the edit at the top.
    grade->setRowStretch(1, 1);
}

TFormTB::~TFormTB() = default;
