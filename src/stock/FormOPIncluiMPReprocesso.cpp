/*
 * Lets the user pick a product that has reprocessing stock and give its equivalent quantity, then
 * passes the row to the production order. Executa drives it all: it creates the dialog, optionally
 * preloads a row, shows it modally and reads the boxes back after OK. In between, the lookup fills
 * the read-only boxes from the statement of MontaSQLLookup, and bbOKClick closes the dialog only
 * when Valida raises nothing. The boxes are thus the only carrier of data between the lookup, the
 * checks and the order.
 */
#include "stock/FormOPIncluiMPReprocesso.h"

#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "stock/ControlesEstoque.h"
#include "stock/OrdemProducao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Uses two grid rows per field, the label at linha and the box at linha + 1, so the next line of
// fields starts two rows down (0, then 2). With an empty rotulo the label cell stays free, as for
// the product description beside its code.
TEdit *CaixaReprocesso(QWidget *pai, QGridLayout *g, int linha, int coluna, const QString &nome,
                       const QString &rotulo, int largura, bool somenteLeitura)
{
    if (!rotulo.isEmpty())
        g->addWidget(new TLabel(rotulo, pai), linha, coluna);
    TEdit *e = EditEstoque(pai, nome, largura, somenteLeitura);
    g->addWidget(e, linha + 1, coluna);
    return e;
}

} // namespace

TFormOPIncluiMPReprocesso::TFormOPIncluiMPReprocesso(TOrdemProducao *ordem, QWidget *parent)
    : TFormBase(parent), ordem_(ordem)
{
    setObjectName(QStringLiteral("FormOPIncluiMPReprocesso"));
    SetCaption(QStringLiteral("Incluir Matéria Prima de Reprocesso"));
    SetKeyPreview(true);
    resize(720, 230);

    PanelTitulo = CriaPainelTitulo(
        this, QStringLiteral("INCLUIR MATERIA PRIMA DE REPROCESSO [v17.06.28.01]"));
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    auto *g = new QGridLayout;
    g->addWidget(new TLabel(QStringLiteral("Produto"), Cliente()), 0, 0);
    EditProCod = EditEstoque(Cliente(), QStringLiteral("EditProCod"), 90, false);
    g->addWidget(EditProCod, 1, 0);
    bbPro = BotaoEstoque(Cliente(), QStringLiteral("bbPro"));
    g->addWidget(bbPro, 1, 1);
    EditProDes =
        CaixaReprocesso(Cliente(), g, 0, 2, QStringLiteral("EditProDes"), QString(), 0, true);
    EditEmbDes = CaixaReprocesso(Cliente(), g, 0, 3, QStringLiteral("EditEmbDes"),
                                 QStringLiteral("Embalagem"), 120, true);
    EditUN = CaixaReprocesso(Cliente(), g, 0, 4, QStringLiteral("EditUN"), QStringLiteral("UN"), 40,
                             true);
    EditQtdeReprocesso = CaixaReprocesso(Cliente(), g, 2, 0, QStringLiteral("EditQtdeReprocesso"),
                                         QStringLiteral("Qtde Reprocesso Disp."), 110, true);
    EditCustoCompra = CaixaReprocesso(Cliente(), g, 2, 2, QStringLiteral("EditCustoCompra"),
                                      QStringLiteral("Custo Compra"), 110, true);
    EditQtdeEquivalente = CaixaReprocesso(Cliente(), g, 2, 3, QStringLiteral("EditQtdeEquivalente"),
                                          QStringLiteral("Qtde Equivalente"), 110, false);
    // These two boxes stay hidden but must exist, because the lookup fills its targets by
    // position. EditProRef is also read by Executa when the row is handed to the order.
    EditEmb = EditEstoque(Cliente(), QStringLiteral("EditEmb"), 0, true);
    EditEmb->setVisible(false);
    EditProRef = EditEstoque(Cliente(), QStringLiteral("EditProRef"), 0, true);
    EditProRef->setVisible(false);
    g->setColumnStretch(2, 1);
    v->addLayout(g);
    v->addStretch(1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bbOK = new TBitBtn(QStringLiteral("&OK"), Cliente());
    bbOK->SetName(QStringLiteral("bbOK"));
    bbCancelar = new TBitBtn(QStringLiteral("&Cancelar"), Cliente());
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    botoes->addWidget(bbOK);
    botoes->addWidget(bbCancelar);
    v->addLayout(botoes);

    // The lookup fills, in this order, what its statement reads after the description.
    LookupPro = TCriadorLookup::Create(
        EditProCod,
        {EditProDes, EditEmb, EditEmbDes, EditUN, EditQtdeReprocesso, EditCustoCompra, EditProRef},
        bbPro, [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    bbOK->OnClick = {this, &TFormOPIncluiMPReprocesso::bbOKClick};
    bbCancelar->OnClick = {this, &TFormOPIncluiMPReprocesso::bbCancelarClick};
}

TFormOPIncluiMPReprocesso::~TFormOPIncluiMPReprocesso() = default;

// The text in origem already ends inside a where clause, so both variants go on with "and". Type 1
// finds one product by its exact code and type 2 lists by description with the code as first
// column; with another type sql is left as it came.
void TFormOPIncluiMPReprocesso::MontaSQLLookup(QObject *, int tipo, QString &sql) const
{
    // Products with reprocessing stock in the company (its code written as a number).
    const QString origem =
        QStringLiteral(" from pro p join est e on e.estprocod = p.procod and e.estempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" left join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' where "
                       "e.estqtdereprocesso > 0");
    // The column order has to match the box list given to TCriadorLookup::Create: prodes goes to
    // EditProDes, uvecod to EditEmb, and so on up to proref. The left join on uve keeps products
    // without a 'P' row, whose packaging columns then come back null.
    const QString colunas =
        QStringLiteral("p.prodes, u.uvecod, u.uvedes, u.uveun, e.estqtdereprocesso as "
                       "\"Qtde_Reprocesso\", cast(e.estcustocompra as double precision) as "
                       "\"Custo_Compra\", p.proref");
    if (tipo == 1)
        sql = QStringLiteral("select ") + colunas + origem +
              QStringLiteral(" and p.procod = cast(:0 as integer)");
    else if (tipo == 2)
        sql = QStringLiteral("select p.procod, ") + colunas + origem +
              QStringLiteral(" and p.prodes like :0 order by p.prodes");
}

bool TFormOPIncluiMPReprocesso::Executa(TOrdemProducao *ordem, int codigo, double qtde)
{
    auto *dialogo = CreateForm<TFormOPIncluiMPReprocesso>(ordem);
    // A preloaded row runs the lookup as if the code had been typed. If that product no longer has
    // reprocessing stock, no row is found to describe it and Valida refuses the empty description.
    if (codigo > 0) {
        dialogo->EditProCod->SetText(QString::number(codigo));
        dialogo->LookupPro->Executar(dialogo->EditProCod);
        dialogo->EditQtdeEquivalente->SetText(FloatToStr(qtde));
    }
    const bool confirmado = dialogo->ShowModal() == mrOk;
    if (confirmado)
        ordem->IncluiReprocesso(dialogo->EditProCod->Text().toInt(), dialogo->EditProDes->Text(),
                                dialogo->EditEmbDes->Text(), dialogo->EditProRef->Text(),
                                ExtraiValor(dialogo->EditQtdeReprocesso->Text()),
                                ExtraiValor(dialogo->EditQtdeEquivalente->Text()),
                                ExtraiValor(dialogo->EditCustoCompra->Text()));
    // Released only now because the boxes are still read above, after ShowModal has returned.
    dialogo->Release();
    return confirmado;
}

void TFormOPIncluiMPReprocesso::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
}

// Checks go from the cheapest to the one that asks the order, and the first failure raises, so
// just one message is shown. For instance, code 45 without a description stops at the second
// check, before the quantity is looked at.
void TFormOPIncluiMPReprocesso::Valida()
{
    Validar::EditPreenchidoMaiorQueZero(EditProCod, QStringLiteral("Informe o Produto"));
    // A code typed but never looked up (or no longer listed) is no product of the dialog.
    if (EditProDes->Text().isEmpty())
        throw TExcecaoEdit(QStringLiteral("Informe o Produto"), true, EditProCod);
    Validar::EditPreenchidoMaiorQueZero(EditQtdeEquivalente,
                                        QStringLiteral("Informe a Quantidade Equivalente"));
    if (ordem_->FazParteDaComposicao(EditProCod->Text().toInt()))
        throw Exception(QStringLiteral("Esse produto já faz parte da composição do produção e "
                                       "não pode ser alterado"));
}

// A failed check shows its text and returns without a modal result, so the dialog stays open with
// what was typed.
void TFormOPIncluiMPReprocesso::bbOKClick(QObject *)
{
    try {
        Valida();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    SetModalResult(mrOk);
}

void TFormOPIncluiMPReprocesso::bbCancelarClick(QObject *)
{
    SetModalResult(mrCancel);
}
