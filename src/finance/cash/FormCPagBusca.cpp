/*
 * Builds the search window for payable titles on the general title search, TFormBuscaTitulo. The
 * constructor hands the base its captions and grid columns, then adds an account filter and a
 * status choice to the base's filter grid. The overrides read those controls to supply the lookup
 * SQL, the date column and the extra conditions of the title query.
 */
#include "finance/cash/FormCPagBusca.h"

#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>

TTipoColunaBusca TFormCPagBusca::TipoColunaBusca = TTipoColunaBusca::Numerico;

TFormCPagBusca::TFormCPagBusca(QWidget *parent)
    : TFormBuscaTitulo(
          parent, QStringLiteral("FormCPagBusca"), QStringLiteral("Busca - [v23.03.09.01]"),
          {QStringLiteral("Lançamento"), QStringLiteral("Vencimento"), QStringLiteral("Emissão")},
          "EditVl",
          {{"cprcod", "Cod", 60},
           {"cpr_notafiscal", "Nota Fiscal", 80},
           {"cprdocnum", "Num.Doc", 90},
           {"cprdocserie", "Serie", 40},
           {"cprdlan", "Dt.Lançamento", 90},
           {"cprpgdvenc", "Dt.Vencimento", 90},
           {"valor_parcela", "Valor", 80},
           {"cprparcod", "Cod", 60},
           {"razao", "Razão", 200},
           {"fantasia", "Fantasia", 140},
           {"nossonumero", "NNúmero", 100},
           {"cprobs", "Observação", 160}})
{
    QWidget *caixa = GradeFiltros()->parentWidget();
    TLayoutFiltros l(caixa, GradeFiltros());
    l.Codigo(6, 0, "Conta Contábil", "EditContaC", EditContaC, "EditContaCDes", EditContaCDes,
             "bbContaC", bbContaC);
    rgTipo = new TRadioGroup(caixa);
    rgTipo->SetName(QStringLiteral("rgTipo"));
    rgTipo->SetCaption(QStringLiteral("Tipo"));
    // FiltrosProprios tests these items by index, so their order must match the cases there.
    for (const char *item : {"Todos", "Aprovados", "Pendentes"})
        rgTipo->Items().Add(QString::fromLatin1(item));
    rgTipo->SetItemIndex(0);
    GradeFiltros()->addWidget(rgTipo, 4, 6, 3, 1);
    // The rows of pending titles in red.
    DefineDestaque(QStringLiteral("cprsta"), QStringLiteral("P"), clRed);
    // Assigning OnCreate replaces the handler already there, so it is kept by value and run first;
    // the account lookup is wired after it.
    const auto criacao = OnCreate;
    OnCreate = [this, criacao](QObject *s) {
        criacao(s);
        LigaCodigo(EditContaC, {EditContaCDes}, bbContaC);
    };
}

TFormCPagBusca::~TFormCPagBusca() = default;

// The edit and its button share the same SQL: tipo 1 finds the description of one exact code, any
// other value lists accounts by description. Other senders go to the base.
void TFormCPagBusca::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditContaC || sender == bbContaC)
        sql = tipo == 1 ? QStringLiteral("select conta_descricao from conta where conta_id=:0")
                        : QStringLiteral("select conta_id as codigo, conta_descricao as "
                                         "descricao, conta_conta_contabil from conta where "
                                         "conta_descricao like :0 order by conta_descricao");
    else
        TFormBuscaTitulo::RetornaSQLLookup(sender, tipo, sql);
}

QString TFormCPagBusca::SQLSelecao(const QString &filtros) const
{
    // The red highlight set in the constructor tests cprsta, so the query has to bring that
    // column.
    return SQLBusca(QStringLiteral("'CPF','CPO','CPV'"), QStringLiteral(", cprsta"), QString(),
                    filtros);
}

QString TFormCPagBusca::ColunaData() const
{
    // The cases follow the order of the constructor's date captions; index 0 or no selection falls
    // to the entry date.
    switch (cbTDT->ItemIndex()) {
    case 1:
        return QStringLiteral("cprpgdvenc");
    case 2:
        return QStringLiteral("cprdemi");
    default:
        return QStringLiteral("cprdlan");
    }
}

void TFormCPagBusca::FiltrosProprios(TFiltroSelecao &filtro) const
{
    filtro.Codigo(QStringLiteral("cpr_conta_id"), EditContaC->Text());
    if (rgTipo->ItemIndex() == 1)
        filtro.Igual(QStringLiteral("cprsta"), QStringLiteral("A"));
    else if (rgTipo->ItemIndex() == 2)
        filtro.Igual(QStringLiteral("cprsta"), QStringLiteral("P"));
}
