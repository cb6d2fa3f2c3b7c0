/*
 * Turns the client return screen into one for delivering future sales. The constructor sets the
 * texts, column lists and link column the base works with, and the overrides supply the picker,
 * the sale behind a stored delivery, the reference text and the operation lookup. Quantities are
 * typed into the base's datasets; saving collects codes and quantities from them into one request,
 * hands it to the delivery service and then shows the stored note by the code that comes back.
 * Printing and cancelling work on the note loaded in QueryDev and do nothing while it is being
 * edited.
 */
#include "invoicing/future/FormVendFut.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/RelatorioJasper.h"
#include "invoicing/future/FormLNFVF.h"
#include "invoicing/future/ServicoEntregaVendaFutura.h"
#include "invoicing/operations/FormCancNF.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/RegistroTelas.h"

#include <algorithm>
#include <cmath>

QPointer<TFormVendFut> FormVendFut;

namespace {

// The grid's column of `campo`: hidden, or captioned `titulo`.
void AjustaColunaEntrega(TDBGrid *grid, const char *campo, const char *titulo)
{
    // The loop goes on after a match, so each column bound to the field is changed, and a field
    // without a column changes nothing. A captioned column 80 wide grows to 110, one already 150
    // wide keeps its width.
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumn *coluna = grid->Columns()[i];
        if (coluna->FieldName() != QLatin1String(campo))
            continue;
        if (titulo) {
            coluna->Title().SetCaption(QString::fromUtf8(titulo));
            // the delivery's captions are longer than the return's
            coluna->SetWidth(std::max(coluna->Width(), 110));
        } else
            coluna->SetVisible(false);
    }
}

int CodigoDigitado(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

double QtdeDigitada(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

} // namespace

TFormVendFut::TFormVendFut(QWidget *parent) : TFormDevNF(parent)
{
    setObjectName(QStringLiteral("FormVendFut"));
    SetCaption(QStringLiteral("Venda Futura"));
    PanelTitulo->SetCaption(QStringLiteral("ENTREGA DE VENDA FUTURA [v21.01.04.01]"));
    PrefixoVenda = QStringLiteral("nfvendfut");
    CSTPadrao = QStringLiteral("102");
    // These serve the unsaved rows on screen, not the stored ones: tbGravarClick sends codes and
    // quantities, and the service reads the sale item again. Amounts such as nfivlpis and
    // nfivlfrete stand in this list, while the service scales them to the delivered quantity.
    ColunasCopiadasItem = {
        "nfinfempparcod", "nfinfparcod",      "nfiprocod",         "nfiuvecod",
        "nfiuvedes",      "nfiuveun",         "nfiuvemult",        "nfipuvecod",
        "nfipuvedes",     "nfipuveun",        "nfipuvemult",       "nfipvltabunit",
        "nfipvlunit",     "nfialiqpis",       "nfivlpautapis",     "nfivlpis",
        "nfibcpis",       "nfialiqcofins",    "nfivlpautacofins",  "nfivlcofins",
        "nfibccofins",    "nficustoreal",     "nficustocompra",    "nfivltabunit",
        "nfivlunit",      "nfivlfrete",       "nfivldesc",         "nfivldesprat",
        "nfivldespnrat",  "nficsosncod",      "nfivlpautaicms",    "nfivlpautaicmsst",
        "nfivlpautaipi",  "nfialiqcredsn",    "nfialiqicms",       "nfialiqiva",
        "nfialiqipi",     "nfipercredbcicms", "nfipercredbcicmsst"};
    TextoAcimaRestante =
        QStringLiteral("Não se pode entregar mais do que a quantidade restante a ser vendida.");
    TextoPendente = QStringLiteral(
        "A Quantidade entregar pendente não pode ser maior que a quantidade vendida.");
    TextoReprocesso = QStringLiteral(
        "A Quantidade entregar para Reprocesso não pode ser maior que a quantidade vendida.");
    // nfvendfutnfcod is the column of nf that ties a delivery to its sale. The service writes it
    // and sums earlier deliveries by it, so these places have to name the same column.
    MontaConsultasVenda(QStringLiteral("nfvendfutnfcod"));

    // What a return has and a delivery has not: the reason, the key, the damaged and
    // reprocessing parts, the second memo (the delivery's observation is typed in the first).
    gbMotivo->setVisible(false);
    LabelChave->setVisible(false);
    EditChave->setVisible(false);
    Mobs2->setVisible(false);
    AjustaColunaEntrega(DBGridNFIDev, "qtde_restante", "Qt.Disp.p/Entrega");
    AjustaColunaEntrega(DBGridNFIDev, "nfiqtde", "Qt.Entrega");
    AjustaColunaEntrega(DBGridNFIDev, "preco", "Vl.Entrega");
    AjustaColunaEntrega(DBGridNFIDev, "nfiqtdedevolpend", nullptr);
    AjustaColunaEntrega(DBGridNFIDev, "nfiqtdedevolreprocesso", nullptr);
    AjustaColunaEntrega(DBGridNFIDev, "nficstcod", nullptr);
    AjustaColunaEntrega(DBGridNfiLotes, "qtde_restante", "Qt.Disp.p/Entrega");
    AjustaColunaEntrega(DBGridNfiLotes, "nfiloteqtde", "Qt.Entrega");
    AjustaColunaEntrega(DBGridNfiLotes, "nfiloteqtdedevolpend", nullptr);
}

TFormVendFut::~TFormVendFut() = default;

void TFormVendFut::TotalizaEntrega()
{
    MostraTotalDevolucao(*QueryNFIDev);
}

TFormLNF *TFormVendFut::NovoLancamento()
{
    return new TFormLNFVF(this);
}

Variant TFormVendFut::VendaDaNotaListada(const Variant &nfcod)
{
    // A stored delivery is shown with its sale, so what is left is the sale's.
    return RetornaValorSQL(QStringLiteral("select nfvendfutnfcod from nf where nfcod = :0"), nfcod);
}

QString TFormVendFut::Referencia(bool cupom, const QString &numero, const QString &serie,
                                 const QString &data) const
{
    // For a coupon the series loses its first character and keeps the next three: "A012" is
    // written as PDV:012.
    return cupom ? QStringLiteral(" Nota de venda futura referente ao Cupom Fiscal: ") + numero +
                       QStringLiteral(" PDV:") + serie.mid(1, 3) + QStringLiteral(" De:") + data
                 : QStringLiteral(" Nota de venda futura referente à nota: ") + numero +
                       QStringLiteral(" Serie:") + serie + QStringLiteral(" De:") + data;
}

void TFormVendFut::CompletaItem(TDataSet &item, const TDataSet &vendaItem)
{
    const TField &mult = vendaItem.FieldByName(QStringLiteral("nfiuvemult"));
    const TField &puvemult = vendaItem.FieldByName(QStringLiteral("nfipuvemult"));
    // The multipliers are compared after rounding to six decimals, so floating-point noise does
    // not count as a difference: 12 against 12.0000001 gives "P", 12 against 1 gives "V". A null
    // nfipuvemult counts as equal. Grava derives nfiuvenf by the same comparison, and the two have
    // to stay alike.
    const bool difere = !puvemult.IsNull() && std::llround(puvemult.AsFloat() * 1e6) !=
                                                  std::llround(mult.AsFloat() * 1e6);
    item.FieldByName(QStringLiteral("nfiuvenf")).SetAsString(QLatin1String(difere ? "V" : "P"));
}

void TFormVendFut::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender != DBEditOPNFCod && sender != bbOpnf)
        return;
    const QString descricao = QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                             "varchar(2)) as varchar(254))");
    const QString condicao =
        QStringLiteral("opnfsit <> 'I' and opnfnat = 'S' and opnftopnfcod in ('SR')");
    // tipo 1 fetches the description of the one code bound to :0; tipo 2 lists the operations
    // whose description matches the pattern in :0. Both keep the same condition, so a code typed
    // by hand cannot bring in an operation the list would not offer.
    if (tipo == 1)
        sql = QStringLiteral("select ") + descricao +
              QStringLiteral(" as Descrição from opnf where opnfcod = :0 and ") + condicao;
    else if (tipo == 2)
        sql = QStringLiteral("select opnfcod,") + descricao +
              QStringLiteral(" as Descrição from opnf where ") + condicao +
              QStringLiteral(" and (") + descricao + QStringLiteral(" like :0) order by Descrição");
}

void TFormVendFut::DsDevStateChange()
{
    TFormDevNF::DsDevStateChange();
    Mobs->SetReadOnly(!Editando());
}

void TFormVendFut::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    ConfirmaDigitacao();
    TDataSet &h = *QueryDev;
    TEntregaVendaFutura e;
    e.Venda = VendaAtual().AsInteger();
    e.Operacao = h.FieldByName(QStringLiteral("nfopnfcod")).AsInteger();
    e.OperacaoDescricao = EditOPNFDes->Text();
    e.Observacao = Mobs->Text();
    e.Titulo = PanelTitulo->Caption();
    // The callbacks write into e by reference, item rows through the first and lot rows through
    // the second. A zero quantity needs no filter here, since Grava skips such lines.
    PercorreDigitados(
        [&e](const TDataSet &i) {
            e.Itens.push_back({CodigoDigitado(i, "nfiprocod"), CodigoDigitado(i, "nfiuvecod"),
                               QtdeDigitada(i, "nfiqtde")});
        },
        [&e](const TDataSet &l) {
            e.Lotes.push_back(
                {CodigoDigitado(l, "nfiloteprocod"), CodigoDigitado(l, "nfiloteuvecod"),
                 CodigoDigitado(l, "nfilotelotecod"), QtdeDigitada(l, "nfiloteqtde")});
        });
    TEntregaGravada gravada;
    {
        // The block ends aguarde before MostraGravada runs. When Grava throws, MostraGravada is
        // not reached and the form goes on with what was typed.
        TAguardeEscopo aguarde;
        gravada = TServicoEntregaVendaFutura().Grava(e);
    }
    MostraGravada(Variant(e.Venda), Variant(gravada.Nfcod));
}

void TFormVendFut::tbExcluirClick(QObject *)
{
    if (Editando() || !QueryDev->Active() || QueryDev->IsEmpty())
        return;
    const int nfcod = QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger();
    if (nfcod <= 0)
        return;
    // Read from nf and not from QueryDev, so a cancellation made since the note was loaded is
    // noticed before the question is asked.
    if (RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0 "), nfcod)
            .AsString() == QLatin1String("EX")) {
        MostraMensagem(QStringLiteral("Esta nota fical já está cancelada"), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The cancellation screen checks and cancels; it opens with the delivery loaded.
    if (TFormCancNF *cancelamento = MostrarForm(FormCancNF))
        cancelamento->MostraNota(nfcod);
}

void TFormVendFut::tbImprimirClick(QObject *)
{
    if (Editando() || !QueryDev->Active() || QueryDev->IsEmpty())
        return;
    // The report gets nothing but the code in P_NFCOD, hence the guard above asking for a loaded
    // note that is not being edited.
    TRelatorioVisualizador relatorio(QStringLiteral("ov_mapa_sep_nf"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_NFCOD"),
                                        QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger());
    relatorio.Gerar(frVisualizar);
}
