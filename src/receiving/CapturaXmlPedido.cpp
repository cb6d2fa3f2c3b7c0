// The supplier's NF-e XML captured on the entry against a purchase order (TFormNFPedCompra):
// the file's checks, the order's received quantities, the invoice calculated from the order,
// the file's note in the working datasets, its confrontation with the invoice and the HTML
// critique report of every stage.
#include "receiving/FormNFPedCompra.h"

#include "core/controls/Navegador.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "receiving/CapturaXMLEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ValoresNotaXML.h"

#include <QHash>
#include <QSet>
#include <QTextBrowser>

#include <memory>
#include <set>

namespace {

// The amounts of the note's model become doubles here, because SetAsFloat and the report's
// arithmetic take doubles.
double Valor(const Currency &c)
{
    return c.ToDouble();
}

// Every text taken from the file reaches the report escaped.
QString Html(const QString &texto)
{
    return texto.toHtmlEscaped();
}

// Fifteen significant digits hide the binary rounding of a product: 3 * 0.1 prints as 0.3, not
// 0.30000000000000004. Trailing zeros are dropped, so 2.50 prints as 2.5.
QString Numero(double v)
{
    return QString::number(v, 'g', 15);
}

// What the supplier's code of an item finds: product, description, main packaging, and the
// stock unit and multiplier of the entry.
struct TProdutoFornecedor
{
    // Zero means that the code was not found. A lookup in produtos for an unknown code yields this
    // default, and LocalizaProdutoFornecedor tests for it.
    int Produto = 0;
    QString Descricao;
    // Together with Produto this forms the key by which order rows, working items and invoice
    // items are matched; the product alone is not enough.
    int Embalagem = 0;
    // Goes to the report's quantity column. The working item takes its unit from the file's uCom
    // instead.
    QString Unidade;
    // How many stock units one unit of the file's quantity holds. The report multiplies by it, and
    // the working item keeps it in nfipuvemult.
    double Multiplicador = 0;
};

// A column confronted and its caption in the report's divergence rows.
struct TColunaConfronto
{
    // The name must exist in both datasets confronted, because ConfereCampoPedidoNota looks up the
    // same name in the destination and in the origin.
    const char *coluna;
    // Captions hold accented letters, so they must be read with fromUtf8. Read with fromLatin1, as
    // the column names are, "Alíquota" would come out garbled.
    const char *rotulo;
};

// The columns of the invoice item confronted with the note's item, in their order.
const TColunaConfronto ColunasConfronto[] = {{"nfipuvemult", "Multiplicador"},
                                             {"nfipuveun", "Unidade"},
                                             {"nfiqtde", "Quantidade"},
                                             {"nfivt", "Valor Total"},
                                             {"nfivendor", "% Vendor"},
                                             {"nfivdesc", "Desconto"},
                                             {"nfigtcfopcod", "CFOP"},
                                             {"nfigtcst", "CST ICMS"},
                                             {"nfialiqicms", "Alíquota ICMS"},
                                             {"nfivbcicms", "Base ICMS"},
                                             {"nfivisento", "Valor Isento"},
                                             {"nfivbcicmsret", "Base ICMS ST"},
                                             {"nfigtaliqicmsret", "Alíquota ICMS ST"},
                                             {"nfivret", "Valor ICMS ST"},
                                             {"nfivoutros", "Valor Outros"},
                                             {"nfigtpauta", "Pauta ICMS"},
                                             {"nfigtpautaret", "Pauta ICMS ST"},
                                             {"nfigtpercrbcicms", "% Redução Base ICMS"},
                                             {"nfigtpercrbcicmsret", "% Redução Base ICMS ST"},
                                             {"nfigtaliqiva", "% IVA"},
                                             {"nfigtaliqicmsret", "Alíquota ICMS ST"},
                                             {"nfigtcsosncod", "CSOSN"},
                                             {"nfivipi", "Valor IPI"},
                                             {"nfipis_cst", "CST PIS"},
                                             {"nfipis_aliqvalor", "Alíquota PIS"},
                                             {"nfipis_percred", "% Redução PIS"},
                                             {"nfipis", "Valor PIS"},
                                             {"nficofins_cst", "CST COFINS"},
                                             {"nficofins_aliqvalor", "Alíquota COFINS"},
                                             {"nficofins_percred", "% Redução COFINS"},
                                             {"nficofins", "Valor COFINS"}};

// Header totals that are compared and then overwritten with the note's. TotalizaCabecalhoXML fills
// the same thirteen columns; one added here but not there would be copied to the invoice without a
// value from the file.
const TColunaConfronto TotaisConfronto[] = {
    {"nfbcicms", "Base ICMS"},       {"nfvicms", "Valor ICMS"},
    {"nfbcicmssub", "Base ICMS ST"}, {"nfvicmssub", "Valor ICMS ST"},
    {"nfvp", "Valor dos Produtos"},  {"nfvf", "Valor do Frete"},
    {"nfvs", "Valor do Seguro"},     {"nfvipi", "Valor IPI"},
    {"nfvodesc", "Desconto"},        {"nfvoutros", "Valor Outros"},
    {"nfvc", "Valor Total da Nota"}, {"nfvisento", "Valor Isento"},
    {"nfvodesp", "Outras Despesas"}};

// Header columns that CopiaCabecalhoXML takes from the note without comparing them, since they
// identify the note and its authorisation. InsereCabecalhoXML sets them; the receipt time may stay
// empty when the file has none.
const char *const ColunasCabecalhoXML[] = {"nfempparcod",
                                           "nfparcod",
                                           "nfnum",
                                           "nfserie",
                                           "nfdemi",
                                           "nfdsai",
                                           "nfnfechave",
                                           "nfs_ws_retorno_infprot_nprot",
                                           "nfs_ws_retorno_infprot_dhrecbto",
                                           "nfs_ws_retorno_infprot_msg",
                                           "nfs_ws_retorno_infprot_tpamb",
                                           "nfs_ws_retorno_infprot_veraplic",
                                           "nfs_ws_retorno_infprot_digval",
                                           "nfs_ws_retorno_infprot_cstat"};

// Returns a reference to the dataset's field, so what it reads or writes belongs to the row that
// is current at that moment. Moving the cursor between two calls changes the row meant.
TField &Campo(TDataSet *q, const char *nome)
{
    return q->FieldByName(QString::fromLatin1(nome));
}

// Adds to what the current row already holds, which is how merged lines accumulate: 10 and then 5
// leave 15. The dataset must already be in edit or insert state.
void Soma(TDataSet *q, const char *nome, double valor)
{
    TField &f = Campo(q, nome);
    f.SetAsFloat(f.AsFloat() + valor);
}

// A null shows as a dash, so that a divergence between an empty column and a zero can be read in
// the report. Other values are escaped here, so callers must not escape them again.
QString TextoValor(const TField &f)
{
    return f.IsNull() ? QStringLiteral(" - ") : Html(f.AsString());
}

} // namespace

// The state of one capture, kept by the screen between captures.
class TCapturaXMLPedido : public QObject
{
public:
    // The form passed as owner destroys this object with itself. The NF-e component is created
    // once and reused, so a later capture replaces the note instead of building a new component.
    explicit TCapturaXMLPedido(QObject *dono) : QObject(dono), fisNFe(std::make_unique<TFisNFe>())
    {
        fisNFe->Configuracoes().Geral().SetSSLLib(TSSLLib::libOpenSSL);
    }

    // Owns the loaded note. References obtained through Nota() point into it and must not be kept
    // across the loading of another file, which clears the note list first.
    std::unique_ptr<TFisNFe> fisNFe;
    // HTML fragments in the order written. A table may be opened in one fragment and closed in a
    // later one, so the order of the calls to EscreveCritica is part of the markup.
    QStringList linhas;
    // Anything above zero after CriticaXML ends the capture before the order or the invoice is
    // touched.
    int criticas = 0;
    // Set by ConfereNotaJaCadastradaXML and used as the supplier in the product and reversal
    // lookups, so that check has to run before them.
    int fornecedorCNPJ = 0;     // the party of the emitter's CNPJ
    // Zero or less is taken as "not registered" by ConfereFornecedorXML. It becomes the working
    // header's nfparcod.
    int fornecedorCadastro = 0; // the supplier registered with that CNPJ
    // Sums built item by item in PreencheICMSItemXML for the header's nfvisento and nfvoutros.
    // They stay at zero for an emitter under the Simples regime, whose items take the other path.
    double somaIsento = 0, somaOutros = 0;
    // Set by InsereItensXML before the Preenche methods run; they read it to decide between
    // setting a column and leaving the first line's value.
    bool itemNovo = false; // the working item of the line was inserted (not merged)
    // The product of the item being handled. The packaging, CFOP and CST checks and
    // PreencheItemXML read it instead of taking a parameter, so LocalizaProdutoFornecedor must
    // succeed for that item first.
    TProdutoFornecedor produto;
    // Read once per capture for every item of the file.
    QHash<QString, TProdutoFornecedor> produtos; // by cProd, for fornecedorProdutos
    // Tells whose codes the cache holds. The value -1 matches no supplier passed in practice and
    // so forces a new reading; CriticaXML sets it for each file.
    int fornecedorProdutos = -1;
    // The descriptions and references read with the products, for the screen's rows.
    QHash<QPair<int, int>, QPair<QString, QString>> descricoes;
    // Products with no packaging open for entry have no row here, and a lookup for them gives
    // zero.
    QHash<int, int> embalagensEntrada;    // product → packagings available for entry
    QHash<int, int> cfopsReversos;        // the file's CFOP → the entry's
    QHash<QString, QString> cstsReversos; // the file's PIS CST → the entry's
    // Keeps the gt row from being queried again for each item, even when the query gave no row. A
    // flag is needed because an empty gt could not tell "not read" from "nothing found".
    bool gtLido = false;
    Variant gt;

    // Takes the first note without a check, so TemNota must be true before the call.
    const TNFe &Nota() const { return fisNFe->NotasFiscais().Items(0)->NFe(); }
    bool TemNota() const { return fisNFe->NotasFiscais().Count() > 0; }
    // The emitter's regime chooses the ICMS path: PreencheICMSItemXML returns at once when this is
    // true, PreencheICMSSimplesXML when it is false, so both can be called for each item.
    bool Simples() const { return Nota().emit.CRT == TCRT::crt1; }

    // The lookups of the items, all of the file's codes in one statement each.
    void LeProdutos(int fornecedor)
    {
        // Makes repeated calls cheap: LocalizaProdutoFornecedor calls this for each item, and the
        // queries run again only when the supplier changes or CriticaXML has reset the mark.
        if (fornecedor == fornecedorProdutos)
            return;
        produtos.clear();
        fornecedorProdutos = fornecedor;
        // A set, because a file may repeat a supplier code on several lines; each code is then
        // sent to the database once.
        QSet<QString> codigos;
        for (const auto &det : Nota().det)
            codigos.insert(det->prod.cProd);
        // Gives at most one row per code. The rows of fpe carry their multiplier and those of fae
        // carry 0, and the largest multiplier wins, then the lowest product. If a code is in fpe
        // for product 7 with 12 and in fae for product 3, product 7 is returned. A code without a
        // match gives no row at all, and a product without a uve_base row for its main packaging
        // is not found.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral(
                "select c.cod, x.* from unnest(cast(:0 as text[])) as c(cod) join lateral ("
                "select procod, cast(coalesce(segdes, '')||' '||coalesce(marcasdes, '')||' '||"
                "coalesce(ssegdes, '') as varchar(254)) as prodes, proref, ssegcod, u.uveun, "
                "u.uvemult, "
                "f.mult as proqentrem from pro join seg on prosegcod = segcod left join marcas "
                "on promarcascod = marcascod join sseg on prossegcod = ssegcod join uve_base u "
                "on u.uvecod = ssegcod and u.uveprocod = procod join (select fpeprocod as "
                "fprocod, fpecodproforn as fcod, fpeforparcod as fforn, coalesce(fpemult, 0) "
                "as mult from fpe where fpeempparcod = :1 union select faeprocod, "
                "faecodproforn, faeforparcod, 0 from fae where faeempparcod = :1) f on "
                "f.fprocod = procod where f.fcod = c.cod and f.fforn = :2 order by f.mult "
                "desc, procod limit 1) x on true"),
            VarArrayOf({ArrayTextos(QStringList(codigos.begin(), codigos.end())),
                        Sessao.CodigoEmpresa, fornecedor}));
        // Several supplier codes can lead to the same product, whose packagings need counting only
        // once.
        QSet<int> encontrados;
        for (; !q->Eof(); q->Next()) {
            TProdutoFornecedor p;
            p.Produto = q->FieldByName(QStringLiteral("procod")).AsInteger();
            p.Descricao = q->FieldByName(QStringLiteral("prodes")).AsString();
            p.Embalagem = q->FieldByName(QStringLiteral("ssegcod")).AsInteger();
            const QString un = q->FieldByName(QStringLiteral("uveun")).AsString();
            const double entrada = q->FieldByName(QStringLiteral("proqentrem")).AsFloat();
            const double principal = q->FieldByName(QStringLiteral("uvemult")).AsFloat();
            // The entry multiplier of the supplier's code, else the main packaging's.
            p.Unidade = un;
            // With 12 on the supplier's code and 6 on the main packaging the result is 12; a code
            // found through fae carries 0 and gives 6.
            p.Multiplicador = entrada > 0 ? entrada : principal;
            // The key is the code exactly as sent in the array, without trimming, so that the
            // later lookup by the item's cProd finds it.
            produtos.insert(q->FieldByName(QStringLiteral("cod")).AsString(), p);
            // Keyed like the rows of the order, by product and packaging.
            // PreencheQuantidadesPedidoXML hands these texts to the screen.
            descricoes.insert({p.Produto, p.Embalagem},
                              {p.Descricao, q->FieldByName(QStringLiteral("proref")).AsString()});
            encontrados.insert(p.Produto);
        }
        embalagensEntrada.clear();
        // With no product found there is nothing to count, and the map stays empty.
        if (!encontrados.isEmpty()) {
            QStringList lista;
            for (int p : encontrados)
                lista << QString::number(p);
            std::unique_ptr<TQuery> e = AbreConsultaSQL(
                QStringLiteral("select uveprocod, count(uvecod) as n from uve_base where "
                               "uveprocod = any(cast(:0 as integer[])) and uvedispentr = 'S' "
                               "group by uveprocod"),
                QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}'));
            for (; !e->Eof(); e->Next())
                embalagensEntrada.insert(e->FieldByName(QStringLiteral("uveprocod")).AsInteger(),
                                         e->FieldByName(QStringLiteral("n")).AsInteger());
        }
    }

    // The supplier's CFOP and PIS/COFINS CST reversals of every item.
    void LeReversos()
    {
        // Both maps are emptied first, so that a reversal read for an earlier file or supplier
        // cannot answer for this one.
        cfopsReversos.clear();
        cstsReversos.clear();
        std::set<int> cfops;
        QSet<QString> csts;
        for (const auto &det : Nota().det) {
            // A CFOP that is not a number becomes 0. The lookups in CriticaXML, ConfereCFOPReverso
            // and PreencheCFOPEntradaXML convert in this same way; if one of them differed, its
            // key would not be found.
            cfops.insert(det->prod.CFOP.trimmed().toInt());
            // The PIS code alone is gathered, because it also decides the entry's COFINS code in
            // PreencheCOFINSItemXML.
            csts.insert(ConverteCSTPISParaStr(det->imposto.PIS.CST));
        }
        QStringList lista;
        for (int c : cfops)
            lista << QString::number(c);
        // Reversals belong to a company and a supplier, so the same CFOP can turn into different
        // entry codes for two suppliers. Should several rows name one CFOP, the last one read
        // stays in the map.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select cfoprevcfopcod, cfoprevcfopcodreverso from cfop_reverso where "
                           "cfoprevempparcod = :0 and cfoprevforparcod = :1 and cfoprevcfopcod = "
                           "any(cast(:2 as integer[]))"),
            VarArrayOf({Sessao.CodigoEmpresa, fornecedorCNPJ,
                        QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')}));
        for (; !q->Eof(); q->Next())
            cfopsReversos.insert(
                q->FieldByName(QStringLiteral("cfoprevcfopcod")).AsInteger(),
                q->FieldByName(QStringLiteral("cfoprevcfopcodreverso")).AsInteger());
        // Stored codes are trimmed on both sides of the pair, so that a padded column still equals
        // the file's code and an all-blank reversal comes back empty, which ConfereCSTReverso
        // treats as none.
        std::unique_ptr<TQuery> c = AbreConsultaSQL(
            QStringLiteral("select trim(cstrevcstcod) as cst, trim(cstrevcstreverso) as reverso "
                           "from cst_reverso where cstrevempparcod = :0 and cstrevforparcod = :1 "
                           "and trim(cstrevcstcod) = any(cast(:2 as text[]))"),
            VarArrayOf({Sessao.CodigoEmpresa, fornecedorCNPJ,
                        ArrayTextos(QStringList(csts.begin(), csts.end()))}));
        for (; !c->Eof(); c->Next())
            cstsReversos.insert(c->FieldByName(QStringLiteral("cst")).AsString(),
                                c->FieldByName(QStringLiteral("reverso")).AsString());
    }
};

// Gives the screen's single capture state and creates it on first use. The working datasets are
// prepared in that same step, so code that fills them should come through here first.
TCapturaXMLPedido &TFormNFPedCompra::CapturaXML()
{
    if (!capturaXML_) {
        capturaXML_ = new TCapturaXMLPedido(this);
        // The working datasets receive the file's note and are never written.
        QueryXML_NF->SetCachedUpdates(true);
        QueryXML_NFI->SetCachedUpdates(true);
        // A new working item as a new invoice item: the header's company and supplier.
        QueryXML_NFI->OnNewRecord = [this](TDataSet &) {
            // The values are copied from the header's current row, which is why InsereCabecalhoXML
            // has to append the header before InsereItensXML appends the first item.
            TDataSet *i = QueryXML_NFI;
            Campo(i, "nfinfempparcod").SetValue(Campo(QueryXML_NF, "nfempparcod").Value());
            Campo(i, "nfinfparcod").SetValue(Campo(QueryXML_NF, "nfparcod").Value());
            Campo(i, "nfivdesprat").SetAsFloat(0);
        };
    }
    return *capturaXML_;
}

TFisNFe &TFormNFPedCompra::FisNFe1()
{
    return *CapturaXML().fisNFe;
}

// Unlike CapturaXML, it does not create the state, which lets it stay const; before the first
// capture the count is zero.
int TFormNFPedCompra::CriticasXML() const
{
    return capturaXML_ ? capturaXML_->criticas : 0;
}

// ---------------------------------------------------------------- the report

QString TFormNFPedCompra::MontaTextoCor(const QString &texto, bool negrito, const QString &cor,
                                        const QString &estilo)
{
    // The text goes in as it stands, because callers also pass markup such as "Pedido<br>Nota".
    // Anything taken from the file or the database must therefore pass through Html before it gets
    // here.
    return QStringLiteral("<div style = \"") +
           (negrito ? QStringLiteral("font-weight: bold") : QString()) + QStringLiteral(";color:") +
           cor + QLatin1Char(';') + estilo + QStringLiteral("\">") + texto +
           QStringLiteral("</div>");
}

// The content is not escaped, and the extra style is appended after the border, so it can add to
// or override the width and border given here.
QString TFormNFPedCompra::MontaCelula(const QString &conteudo, int largura, const QString &estilo)
{
    return QStringLiteral("<td style=\"width: ") + QString::number(largura) +
           QStringLiteral("px;border: 1px solid black;") + estilo + QStringLiteral("\">") +
           conteudo + QStringLiteral("</td>");
}

// Cells get no width, so the browser sizes the columns by their content; tables that need fixed
// columns use MontaCelula instead.
QString TFormNFPedCompra::MontaLinhaTabela(const QStringList &valores)
{
    QString linha = QStringLiteral("<tr>");
    for (const QString &v : valores)
        linha +=
            QStringLiteral("<td style=\"border: 1px solid black;\">") + v + QStringLiteral("</td>");
    return linha + QStringLiteral("</tr>");
}

// With fecha false the table stays open for rows written later, and the caller then owes a closing
// "</table>". The width is a bare number as text, since "px" is added here.
QString TFormNFPedCompra::MontaTabela(const QString &conteudo, bool fecha, const QString &largura)
{
    return QStringLiteral("<table cellspacing=0; style=\"width: ") + largura +
           QStringLiteral("px; border: 1px solid black;\">") + conteudo +
           (fecha ? QStringLiteral("</table>") : QString());
}

QString TFormNFPedCompra::MontaSeparador()
{
    return QStringLiteral("<hr>");
}

QString TFormNFPedCompra::MontaLinhaDivergencia(const QString &rotulo, const QString &valorPedido,
                                                const QString &valorNota, const QString &tipo)
{
    // Only the exact word "advertencia" gives the yellow mark; any other type, such as "erro",
    // gives the red one. The order's value stands above the note's, and both must arrive already
    // escaped.
    const bool advertencia = tipo == QLatin1String("advertencia");
    const QString fundo = advertencia ? QStringLiteral("yellow") : QStringLiteral("red");
    const QString frente = advertencia ? QStringLiteral("black") : QStringLiteral("red");
    const QString preto = QStringLiteral("black");
    return QStringLiteral("<tr>") +
           MontaCelula(
               MontaTextoCor(QStringLiteral("!"), true, preto, QStringLiteral("text-align:center")),
               50,
               QStringLiteral("background-color:") + fundo + QStringLiteral(";color:") + frente) +
           MontaCelula(MontaTextoCor(QStringLiteral("Divergencia: \"") + rotulo + QLatin1Char('"'),
                                     false, preto),
                       200) +
           MontaCelula(MontaTextoCor(QStringLiteral("Pedido<br>Nota"), false, preto), 200) +
           MontaCelula(
               MontaTextoCor(valorPedido + QStringLiteral("<br>") + valorNota, false, preto), 200) +
           QStringLiteral("</tr>");
}

// Stores the fragment without showing it; the page appears when MostraCritica runs at the end of
// the capture.
void TFormNFPedCompra::EscreveCritica(const QString &texto)
{
    CapturaXML().linhas << texto;
}

// Before the first capture this is a page with an empty body, because a const method cannot create
// the state.
QString TFormNFPedCompra::PaginaCritica() const
{
    return QStringLiteral("<html><body style = 'font-size:15px;' >") +
           (capturaXML_ ? capturaXML_->linhas.join(QLatin1Char('\n')) : QString()) +
           QStringLiteral("</body></html>");
}

// The report is rendered once, when the capture ends (however it ends): the view holds the whole
// page and scrolls to its end.
void TFormNFPedCompra::MostraCritica()
{
    // Built once so that the memo and the browser receive the same text.
    const QString pagina = PaginaCritica();
    RichEditXML->SetText(pagina);
    CarregaHTMLNavegador(WebBrowser1, pagina);
    RolaNavegadorFim(WebBrowser1);
}

// ---------------------------------------------------------------- the button

void TFormNFPedCompra::tbCapturarXMLClick(QObject *)
{
    if (CampoNF("nfopnfcod").IsNull()) {
        MostraMensagem(QStringLiteral("Selecione a operação de nota fiscal antes de importar o "
                                      "arquivo XML."),
                       MENS_INFORMACAO);
        return;
    }
    // Only the status "G" is refused here; the other statuses go on to the file dialog.
    if (opnf_.Status == QLatin1String("G")) {
        MostraMensagem(QStringLiteral("Só é possivel importar arquivos XML se a operação for "
                                      "\"Contábil\" ou \"Gerencial Contábil\"."),
                       MENS_INFORMACAO);
        return;
    }
    TOpenDialog dialogo;
    dialogo.Title = QStringLiteral("Selecione o arquivo a importar");
    dialogo.Filter = QStringLiteral("NFe|*.XML");
    // Leaving the dialog without a file changes nothing: the data of an earlier capture is dropped
    // only in CapturaArquivoXML.
    if (!dialogo.Execute() || dialogo.FileName.isEmpty())
        return;

    CapturaArquivoXML(dialogo.FileName);
}

// Loads the file, runs the stages and keeps the file's bytes only if they all succeed. A file that
// fails to load gives a message and leaves the report page alone; a criticised one ends on the
// report.
bool TFormNFPedCompra::CapturaArquivoXML(const QString &arquivo)
{
    // Forgotten before anything can fail, so that the bytes and key of an earlier file cannot stay
    // beside an entry that did not come from it.
    xmlCapturado_ = TXMLCapturado();
    QByteArray conteudo;
    try {
        conteudo = CarregaArquivoNFeFornecedor(FisNFe1(), arquivo);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    // The report page is brought forward only once the file has loaded, since a loading failure
    // has nothing to show there.
    PageControl1->SetActivePage(TabXML);
    if (!CapturaNotaXML())
        return false;
    const TNFe &nfe = CapturaXML().Nota();
    // Kept only now, after the stages have succeeded: the file's bytes, the note's Id and its
    // emission date.
    xmlCapturado_ = {conteudo, nfe.infNFe.Id.trimmed(), nfe.ide.dhEmi.date()};
    // The invoice is calculated: it may be saved, not calculated again over the file's values.
    tbCalcular->SetEnabled(false);
    // These two states must be set after CapturaNotaXML has returned. Its TControlesCaptura gives
    // the buttons back their former state on leaving and would undo a change made inside.
    tbGravar->SetEnabled(true);
    return true;
}

// The stages of a capture, the toolbar disabled until they end.
bool TFormNFPedCompra::CapturaNotaXML()
{
    // Nothing else starts while the capture lets the screen repaint.
    TControlesCaptura desligados({tbNovo, tbGravar, tbExcluir, tbCalcular, tbCapturarXML, tbBuscar,
                                  tbImprimir, tbAjuda, tbSair});
    // Hides the bar and renders the report on every way out. Locals are destroyed in reverse
    // order: the datasets' controls are enabled again first, then this runs, and the toolbar
    // buttons come back last.
    struct TBarra
    {
        TFormNFPedCompra *f;
        ~TBarra()
        {
            f->pBImportar->setVisible(false);
            f->MostraCritica();
        }
    } barra{this};
    pBImportar->setVisible(true);
    // The grids and editors catch up once, when the capture ends, not after every row.
    struct TControlesSuspensos
    {
        QList<TDataSet *> q;
        // Each DisableControls here is paired with the EnableControls of the destructor, so an
        // exception in a stage cannot leave the grids frozen.
        explicit TControlesSuspensos(QList<TDataSet *> l) : q(std::move(l))
        {
            for (TDataSet *d : q)
                d->DisableControls();
        }
        ~TControlesSuspensos()
        {
            for (TDataSet *d : q)
                d->EnableControls();
        }
    } suspensos{{QueryNF, QueryNFI, QueryNFPg, QueryPCI}};
    try {
        // The checks only read, so a criticised file leaves the order's quantities and the invoice
        // as they were.
        if (!CriticaXML())
            return false;
        // The order of the stages matters. The quantities are what the invoice is calculated from;
        // the calculation must precede InsereNotaXML, which may replace its instalments; and the
        // confrontation needs both the calculated invoice and the filled working datasets.
        PreencheQuantidadesPedidoXML();
        CalculaNotaPeloPedido();
        InsereNotaXML();
        ConfrontaNotaPedido();
        EscreveCritica(MontaSeparador());
        EscreveCritica(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!.<br>"));
        EscreveCritica(QStringLiteral("ANALISE AS MENSAGENS ACIMA, CONFIRME AS INFORMAÇÕES NA "
                                      "TELA E CLIQUE EM GRAVAR."));
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // An EAbort ends the capture silently, while other exceptions show their message. Both
        // give false, and the report written so far is still rendered by the guard above.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    return false;
}

// ---------------------------------------------------------------- the pre-checks

bool TFormNFPedCompra::CriticaXML()
{
    // Collects criticisms instead of stopping at the first, so that the user sees the file's
    // problems in one run. The Confere methods count and report for themselves, which is why most
    // of their results are ignored here.
    TCapturaXMLPedido &c = CapturaXML();
    c.linhas.clear();
    c.criticas = 0;
    c.fornecedorCNPJ = c.fornecedorCadastro = 0;
    // Needed even when the supplier is the same as before: the cache holds only the codes of the
    // earlier file, and a new code would be reported as not registered.
    c.fornecedorProdutos = -1;
    c.gtLido = false;
    if (!c.TemNota())
        return false;
    const TNFe &nfe = c.Nota();
    // One step for the header checks and one for each item: a note of 3 items gives 4.
    pBImportar->SetMax(nfe.det.Count() + 1);
    pBImportar->SetPosition(0);

    // The file's access key: a valid key naming this note, stored on no other entry.
    const QString chave = ChaveConfereNotaXML(nfe);
    // The search for a stored key runs only for a key that matches the note, so a bad key is
    // criticised once.
    if (chave.isEmpty()) {
        ++c.criticas;
        EscreveCritica(MontaTextoCor(QStringLiteral("! CHAVE DE ACESSO NÃO CONFERE COM OS DADOS "
                                                    "DA NOTA."),
                                     true, QStringLiteral("red")));
    } else if (ChaveJaCadastradaXML(chave, Sessao.CodigoEmpresa)) {
        ++c.criticas;
        EscreveCritica(MontaTextoCor(QStringLiteral("! CHAVE: ") + chave +
                                         QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."),
                                     true, QStringLiteral("red")));
    }
    // Besides the duplicate check, this sets fornecedorCNPJ, so it cannot be moved below the
    // lookups of products and reversals.
    ConfereNotaJaCadastradaXML();
    ConfereDestinatarioXML();
    EscreveCritica(MontaSeparador());
    EscreveCritica(MontaTextoCor(QStringLiteral("1-NF: ") + QString::number(nfe.ide.nNF) +
                                     QLatin1Char('-') +
                                     nfe.ide.dhEmi.date().toString(QStringLiteral("dd/MM/yyyy")),
                                 true, QStringLiteral("black")));
    EscreveCritica(MontaSeparador());
    ConfereFornecedorXML();

    AvancaProgresso();
    EscreveCritica(QStringLiteral("<br><br>"));
    const QString preto = QStringLiteral("black");
    QStringList cabecalho;
    for (const char *t : {"3-PRODUTO", "CÓD", "DESCRIÇÃO                         .",
                          "QT_XML * MULT = QT_ENTR_EST", "CFOP_XML", "CFOP_ENTR"})
        cabecalho << MontaTextoCor(QString::fromUtf8(t), true, preto);
    // The table stays open here; the loop adds its rows and the end tag follows after it.
    EscreveCritica(MontaTabela(MontaLinhaTabela(cabecalho), false, QStringLiteral("1200")));
    // Products and reversals are read once before the loop, whose checks then work on the maps
    // without a query for each item.
    c.LeProdutos(c.fornecedorCNPJ);
    c.LeReversos();
    const QString vermelho = QStringLiteral("red"), verde = QStringLiteral("green");
    for (const auto &item : nfe.det) {
        const TDetCollectionItem &det = *item;
        AvancaProgresso();
        const QString cProd = Html(det.prod.cProd), xProd = Html(det.prod.xProd);
        // An unknown product counts one criticism and skips the remaining checks of the item,
        // which would name and test a product that was not found.
        if (!LocalizaProdutoFornecedor(det)) {
            ++c.criticas;
            EscreveCritica(MontaLinhaTabela(
                {MontaTextoCor(QStringLiteral("NAO CADASTR"), false, vermelho),
                 MontaTextoCor(cProd, false, vermelho), MontaTextoCor(xProd, false, vermelho),
                 QStringLiteral("."), QStringLiteral("."), QStringLiteral(".")}));
            continue;
        }
        const double qCom = Valor(det.prod.qCom);
        // For 10 CX with a multiplier of 12 and a stock unit UN the cell reads "10 CX * 12 = 120
        // UN".
        const QString quantidade =
            QLatin1Char(' ') + Numero(qCom) + QLatin1Char(' ') + Html(det.prod.uCom) +
            QStringLiteral(" * ") + Numero(c.produto.Multiplicador) + QStringLiteral(" = ") +
            Numero(qCom * c.produto.Multiplicador) + QLatin1Char(' ') + Html(c.produto.Unidade);
        // The checks write their red rows immediately, so those rows appear above the item's own
        // row. An item can add up to three criticisms: packaging, CFOP and CST.
        ConfereEmbalagensEntrada();
        const bool cfopOk = ConfereCFOPReverso(det);
        ConfereCSTReverso(det);
        // Gives 0 when there is no reversal; the cell is then left empty, as cfopOk decides below.
        const int reverso = c.cfopsReversos.value(det.prod.CFOP.trimmed().toInt());
        EscreveCritica(MontaLinhaTabela(
            {QStringLiteral("Ok<br>Orvalek"),
             cProd + QStringLiteral("<br>") +
                 MontaTextoCor(QString::number(c.produto.Produto), false, verde),
             xProd + QStringLiteral("<br>") +
                 MontaTextoCor(Html(c.produto.Descricao), false, verde),
             quantidade + QStringLiteral("<br>"), Html(det.prod.CFOP) + QStringLiteral("<br>"),
             (cfopOk ? QString::number(reverso) : QString()) + QStringLiteral("<br>")}));
    }
    EscreveCritica(QStringLiteral("</table>"));
    // The note's totals against its items, its values against the columns that keep them.
    for (const QString &critica : CriticasValoresNotaXML(nfe)) {
        // Each text returned counts as one criticism, so a difference in the note's totals alone
        // is enough to stop the capture.
        ++c.criticas;
        EscreveCritica(MontaTextoCor(Html(critica), true, vermelho));
    }
    return c.criticas == 0;
}

// Does two things: it stores the party of the emitter for later lookups, then looks for a live
// entry of the note. Suppliers come first because false sorts before true: if party 5 is no
// supplier and party 9 is one, and both share the CNPJ, 9 is taken.
bool TFormNFPedCompra::ConfereNotaJaCadastradaXML()
{
    TCapturaXMLPedido &c = CapturaXML();
    const TNFe &nfe = c.Nota();
    // The party of the emitter's CNPJ: a supplier first, when another party shares the CNPJ.
    c.fornecedorCNPJ =
        RetornaValorSQL(QStringLiteral("select parcod from par where parcnpjcpf = :0 order by "
                                       "not exists (select 1 from forn where forparcod = parcod), "
                                       "parcod limit 1"),
                        ExtraiDigitos(nfe.emit.CNPJCPF))
            .AsInteger();
    // A live entry (an excluded one may be entered again) of that emitter, number and series.
    if (!ExisteRegistroSQL(QStringLiteral("select nfnum from nf join par on nfparcod = parcod "
                                          "where parcnpjcpf = :0 and nfnum = :1 and nfserie = :2 "
                                          "and nfsta is distinct from 'EX'"),
                           VarArrayOf({ExtraiDigitos(nfe.emit.CNPJCPF), nfe.ide.nNF,
                                       QString::number(nfe.ide.serie)})))
        return true;
    ++c.criticas;
    EscreveCritica(MontaTextoCor(QStringLiteral("! NOTA: ") + QString::number(nfe.ide.nNF) +
                                     QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."),
                                 true, QStringLiteral("red")));
    return false;
}

bool TFormNFPedCompra::ConfereDestinatarioXML()
{
    TCapturaXMLPedido &c = CapturaXML();
    const TNFe &nfe = c.Nota();
    // The query returns two columns, read below as an array: index 0 is the company's CNPJ or CPF
    // and index 1 its name.
    const Variant empresa =
        RetornaValorSQL(QStringLiteral("select parcnpjcpf, pardes from par where parcod = :0"),
                        Sessao.CodigoEmpresa);
    const QString destinatario = ExtraiDigitos(nfe.dest.CNPJCPF);
    // An empty recipient is refused explicitly; otherwise a file without one would match a company
    // registered without a number. Both sides are reduced to digits, so punctuation makes no
    // difference.
    if (!destinatario.isEmpty() && destinatario == ExtraiDigitos(empresa[0].AsString()))
        return true;
    // This criticism is shown in a message and leaves no line in the report, though it counts like
    // the others.
    ++c.criticas;
    MostraMensagem(QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no "
                                  "XML:") +
                       nfe.dest.xNome + QStringLiteral("\r\n") +
                       QStringLiteral("Empresa Logada :    ") + empresa[1].AsString(),
                   MENS_ADVERTENCIA);
    return false;
}

bool TFormNFPedCompra::ConfereFornecedorXML()
{
    TCapturaXMLPedido &c = CapturaXML();
    const TNFe &nfe = c.Nota();
    const QString cnpj = ExtraiDigitos(nfe.emit.CNPJCPF);
    // When several suppliers share the CNPJ the lowest code is taken. ConfereNotaJaCadastradaXML
    // uses the same order, so for a registered supplier both fields hold the same party.
    c.fornecedorCadastro =
        RetornaValorSQL(QStringLiteral("select parcod from forn join par on forparcod = parcod "
                                       "where parcnpjcpf = :0 order by parcod limit 1"),
                        cnpj)
            .AsInteger();
    const QString vermelho = QStringLiteral("red");
    if (c.fornecedorCadastro > 0) {
        // Being registered is not enough: the supplier must be the one of the entry's header, or
        // the file is criticised as belonging to another supplier.
        if (c.fornecedorCadastro == CampoNF("nfparcod").AsInteger())
            return true;
        ++c.criticas;
        EscreveCritica(MontaTextoCor(QStringLiteral("! FORNECEDOR DO ARQUIVO DIFERENTE DO "
                                                    "FORNECEDOR DO PEDIDO."),
                                     true, vermelho));
        return false;
    }
    ++c.criticas;
    const QString cabecalho =
        MontaLinhaTabela({MontaTextoCor(QStringLiteral("2 - FORNECEDOR"), true, vermelho),
                          MontaTextoCor(QStringLiteral("CNPJ"), true, vermelho),
                          MontaTextoCor(QStringLiteral("DESCRIÇÃO"), true, vermelho)});
    const QString dados =
        MontaLinhaTabela({MontaTextoCor(QStringLiteral("NAO CADASTR"), false, vermelho),
                          MontaTextoCor(Html(nfe.emit.CNPJCPF), false, vermelho),
                          MontaTextoCor(QStringLiteral("."), false, vermelho)});
    // This table is complete in itself, so it can be written here before the products' table is
    // opened.
    EscreveCritica(MontaTabela(cabecalho + dados, true, QStringLiteral("1200")));
    return false;
}

bool TFormNFPedCompra::LocalizaProdutoFornecedor(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    c.LeProdutos(c.fornecedorCNPJ);
    // An unknown code yields a default product, which also wipes the previous item's, so a failed
    // search cannot leave the last product in place.
    c.produto = c.produtos.value(det.prod.cProd);
    return c.produto.Produto > 0;
}

// Uses the lookup of the checks, so the working items get the same product and packaging that were
// checked and reported.
bool TFormNFPedCompra::LocalizaProdutoItemXML(const TDetCollectionItem &det)
{
    return LocalizaProdutoFornecedor(det);
}

bool TFormNFPedCompra::ConfereEmbalagensEntrada()
{
    TCapturaXMLPedido &c = CapturaXML();
    // None or one packaging passes. From two on the item is criticised, since the file does not
    // say which of them is meant.
    if (c.embalagensEntrada.value(c.produto.Produto) < 2)
        return true;
    ++c.criticas;
    EscreveCritica(MontaLinhaTabela(
        {QStringLiteral("."), QStringLiteral("."),
         MontaTextoCor(QStringLiteral("! O produto: ") + Html(c.produto.Descricao) +
                           QStringLiteral(" possui mais de uma embalagem disponível para "
                                          "entrada."),
                       false, QStringLiteral("red"))}));
    return false;
}

bool TFormNFPedCompra::ConfereCFOPReverso(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    // Entry codes start at 1 here: a CFOP without a reversal gives 0 and fails, and so does a
    // reversal stored as 0.
    if (c.cfopsReversos.value(det.prod.CFOP.trimmed().toInt()) >= 1)
        return true;
    ++c.criticas;
    EscreveCritica(MontaLinhaTabela(
        {QStringLiteral("."), QStringLiteral("."),
         MontaTextoCor(QStringLiteral("! O produto: ") + Html(c.produto.Descricao) +
                           QStringLiteral(" não possui um CFOP de entrada referente ao CFOP:") +
                           Html(det.prod.CFOP),
                       false, QStringLiteral("red"))}));
    return false;
}

bool TFormNFPedCompra::ConfereCSTReverso(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    const QString cst = ConverteCSTPISParaStr(det.imposto.PIS.CST);
    // A reversal that exists but is blank fails like one that does not exist, so
    // PreenchePISItemXML does not write an empty code.
    if (!c.cstsReversos.value(cst).isEmpty())
        return true;
    ++c.criticas;
    EscreveCritica(MontaLinhaTabela(
        {QStringLiteral("."), QStringLiteral("."),
         MontaTextoCor(QStringLiteral("! O produto: ") + Html(c.produto.Descricao) +
                           QStringLiteral(" não possui um CST PIS/COFINS de entrada referente ao "
                                          "CST PIS/COFINS:") +
                           cst,
                       false, QStringLiteral("red"))}));
    return false;
}

// ---------------------------------------------------------------- received quantities

void TFormNFPedCompra::PreencheQuantidadesPedidoXML()
{
    // Replaces the order's received quantities by those of the note: the rows are first set to
    // zero, then each line adds to the row of its product and packaging. Two lines of 10 and 5 for
    // the same key leave 15.
    TCapturaXMLPedido &c = CapturaXML();
    const TNFe &nfe = c.Nota();
    // The rows of the order and of the invoice are described by what the lookups read.
    const auto descreve = [&] {
        // Called twice, because the second LeProdutos may read other products if the header's
        // supplier differs from the party found by CNPJ.
        for (auto it = c.descricoes.cbegin(); it != c.descricoes.cend(); ++it)
            descricoesProduto_.insert(it.key(), it.value());
    };
    descreve();
    // A quantity still being typed is posted first, so that it is among the values saved below.
    if (QueryPCI->State() == dsEdit)
        QueryPCI->Post();
    // The quantities as they were, put back when the file's exceed the order's.
    QList<Variant> anteriores;
    // Saved by position, not by key. The rows must keep their order and number until restaura has
    // run, or quantities would return to the wrong rows.
    for (QueryPCI->First(); !QueryPCI->Eof(); QueryPCI->Next())
        anteriores << QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).Value();
    const auto restaura = [&] {
        // An edit that failed to post is still open; it is cancelled so that moving to the first
        // row does not try to post it again.
        if (QueryPCI->State() == dsEdit || QueryPCI->State() == dsInsert)
            QueryPCI->Cancel();
        int i = 0;
        for (QueryPCI->First(); !QueryPCI->Eof() && i < anteriores.size(); QueryPCI->Next()) {
            QueryPCI->Edit();
            QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetValue(anteriores[i++]);
            QueryPCI->Post();
        }
    };
    // One step for each order row set to zero and one for each line of the note: 5 rows and 3
    // lines give 8.
    pBImportar->SetMax(QueryPCI->RecordCount() + nfe.det.Count());
    pBImportar->SetPosition(0);
    // The order's items by product and packaging (the first of each), found by their row.
    QHash<QPair<int, int>, TBookmark> itensPedido;
    for (QueryPCI->First(); !QueryPCI->Eof(); QueryPCI->Next()) {
        AvancaProgresso();
        QueryPCI->Edit();
        // Rows whose product is not in the note keep this zero, so they count as not received.
        QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(0);
        QueryPCI->Post();
        const QPair<int, int> chave(Campo(QueryPCI, "pciprocod").AsInteger(),
                                    Campo(QueryPCI, "pciuvessegcod").AsInteger());
        // Where the order repeats a product and packaging, the first row receives the note's whole
        // quantity and the later ones stay at zero.
        if (!itensPedido.contains(chave))
            itensPedido.insert(chave, QueryPCI->Bookmark());
    }
    EscreveCritica(MontaSeparador());
    EscreveCritica(QStringLiteral("PREENCHENDO QUANTIDADES ATENDIDAS PELA NOTA."));
    EscreveCritica(MontaSeparador());
    EscreveCritica(MontaTabela(QString(), false, QStringLiteral("800")));
    EscreveCritica(QStringLiteral("<tr>") + MontaCelula(QStringLiteral("CÓDIGO"), 100) +
                   MontaCelula(QStringLiteral("DESCRICAO"), 500) +
                   MontaCelula(QStringLiteral("QTDE NO PEDIDO"), 100) +
                   MontaCelula(QStringLiteral("QTDE NA NOTA"), 100) + QStringLiteral("</tr>"));
    // After the checks have passed this is normally the supplier already read, and the call
    // returns at once.
    c.LeProdutos(CampoNF("nfparcod").AsInteger());
    descreve();
    const QString vermelho = QStringLiteral("red");
    for (const auto &item : nfe.det) {
        const TDetCollectionItem &det = *item;
        AvancaProgresso();
        // A copy from the map, so the current product in c.produto is not changed by this loop.
        const TProdutoFornecedor p = c.produtos.value(det.prod.cProd);
        if (p.Produto <= 0)
            continue;
        // The quantity as the file states it, without the multiplier.
        const double qCom = Valor(det.prod.qCom);
        const QString qtdeNota = FormatFloat(QStringLiteral("#,##0.00"), qCom);
        const auto linha = itensPedido.constFind({p.Produto, p.Embalagem});
        if (linha != itensPedido.constEnd()) {
            QueryPCI->GotoBookmark(*linha);
            // Posting can refuse the new quantity. The rows are then put back before the exception
            // goes on, so the order keeps its former quantities and CapturaNotaXML shows the
            // reason.
            try {
                QueryPCI->Edit();
                Soma(QueryPCI, "pciqtdeent", qCom);
                QueryPCI->Post();
            } catch (...) {
                restaura();
                throw;
            }
            EscreveCritica(
                QStringLiteral("<tr>") +
                MontaCelula(QueryPCI->FieldByName(QStringLiteral("pciprocod")).AsString(), 100) +
                MontaCelula(Html(QueryPCI->FieldByName(QStringLiteral("proDes")).AsString()), 500) +
                MontaCelula(FormatFloat(QStringLiteral("#,##0.00"),
                                        QueryPCI->FieldByName(QStringLiteral("pciqtde")).AsFloat()),
                            100) +
                MontaCelula(qtdeNota, 100) + QStringLiteral("</tr>"));
        } else {
            // A line that the order does not contain is reported but does not raise criticas, so
            // the capture continues without it in the order's quantities.
            EscreveCritica(
                QStringLiteral("<tr>") +
                MontaCelula(MontaTextoCor(Html(det.prod.cProd), false, vermelho), 100) +
                MontaCelula(MontaTextoCor(Html(det.prod.xProd) +
                                              QStringLiteral("<br> não está presente nesse "
                                                             "pedido de compra."),
                                          false, vermelho),
                            100) +
                MontaCelula(QStringLiteral("0"), 100) + MontaCelula(qtdeNota, 100) +
                QStringLiteral("</tr>"));
            EscreveCritica(MontaTextoCor(QStringLiteral("! O produto:") + Html(det.prod.cProd) +
                                             QStringLiteral(" - ") + Html(det.prod.xProd) +
                                             QStringLiteral(" não está presente nesse pedido de "
                                                            "compra."),
                                         false, vermelho));
        }
    }
    EscreveCritica(QStringLiteral("</table>"));
}

// ---------------------------------------------------------------- the file's note

void TFormNFPedCompra::InsereNotaXML()
{
    // Fills the working datasets from the file and, when it has duplicatas, the invoice's
    // instalments. It prints the count of criticisms first and goes no further unless the count is
    // zero.
    TCapturaXMLPedido &c = CapturaXML();
    EscreveCritica(QStringLiteral("<br>"));
    EscreveCritica(MontaTextoCor(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: ") +
                                     QString::number(c.criticas),
                                 true, QStringLiteral("black")));
    if (c.criticas != 0)
        return;
    EscreveCritica(QStringLiteral("<br>"));
    EscreveCritica(
        MontaTextoCor(QStringLiteral("INSERINDO NOTA XML"), true, QStringLiteral("black")));
    pBImportar->SetMax((c.Nota().det.Count() + 1) * 9);
    pBImportar->SetPosition(0);
    // The header comes first, because items copy their keys from it. The totals come after the
    // items, because two of them are sums built while the items are filled.
    InsereCabecalhoXML();
    InsereItensXML();
    TotalizaCabecalhoXML();
    GeraParcelasXML();
}

void TFormNFPedCompra::InsereCabecalhoXML()
{
    TCapturaXMLPedido &c = CapturaXML();
    const TNFe &nfe = c.Nota();
    // Parameters that select nothing: the dataset only receives the file's header.
    entrada::AbreComParametros(QueryXML_NF, {-1, QString(), -1, -1});
    c.somaIsento = c.somaOutros = 0;
    QueryXML_NF->Append();
    TDataSet *q = QueryXML_NF;
    Campo(q, "nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    // The registered supplier, which the checks have already found equal to the one of the entry.
    Campo(q, "nfparcod").SetAsInteger(c.fornecedorCadastro);
    Campo(q, "nfnum").SetAsInteger(nfe.ide.nNF);
    // The series is stored as plain text ("1", not "001"), the same form in which
    // ConfereNotaJaCadastradaXML searches for it; changing one side alone would hide duplicates.
    Campo(q, "nfserie").SetAsString(QString::number(nfe.ide.serie));
    const QDateTime emissao = DataHoraDoArquivo(nfe.ide.dhEmi);
    const QDateTime saida = DataHoraDoArquivo(nfe.ide.dhSaiEnt);
    // A date with a null time becomes midnight in Qt, so the time of day in the file is dropped
    // and only the day is kept.
    Campo(q, "nfdemi").SetAsDateTime(QDateTime(emissao.date(), QTime()));
    // No exit date in the file: the emission date.
    Campo(q, "nfdsai")
        .SetAsDateTime(QDateTime((saida.isValid() ? saida : emissao).date(), QTime()));
    Campo(q, "nfnfechave").SetAsString(nfe.infNFe.Id);
    const TProcNFe &prot = nfe.procNFe;
    Campo(q, "nfs_ws_retorno_infprot_nprot").SetAsString(prot.nProt);
    const QDateTime recebimento = DataHoraDoArquivo(prot.dhRecbto);
    // A file without a receipt time leaves the column empty, instead of storing the model's "not
    // set" value as if it were a date.
    if (recebimento.isValid())
        Campo(q, "nfs_ws_retorno_infprot_dhrecbto").SetAsDateTime(recebimento);
    Campo(q, "nfs_ws_retorno_infprot_msg").SetAsString(prot.xMotivo);
    Campo(q, "nfs_ws_retorno_infprot_tpamb").SetAsString(ConverteTipoAmbienteParaStr(prot.tpAmb));
    Campo(q, "nfs_ws_retorno_infprot_veraplic").SetAsString(prot.verAplic);
    Campo(q, "nfs_ws_retorno_infprot_digval").SetAsString(prot.digVal);
    Campo(q, "nfs_ws_retorno_infprot_cstat").SetAsString(QString::number(prot.cStat));
    QueryXML_NF->Post();
}

void TFormNFPedCompra::InsereItensXML()
{
    TCapturaXMLPedido &c = CapturaXML();
    // The sums restart with the items, since they are added to line by line below.
    c.somaIsento = c.somaOutros = 0;
    entrada::AbreComParametros(QueryXML_NFI, {-1, QString(), -1, -1});
    // Lines of one product and packaging are one working item (found by its row, not scanned).
    QHash<QPair<int, int>, TBookmark> itens;
    for (const auto &item : c.Nota().det) {
        const TDetCollectionItem &det = *item;
        AvancaProgresso();
        if (!LocalizaProdutoItemXML(det))
            continue;
        const QPair<int, int> chave(c.produto.Produto, c.produto.Embalagem);
        const auto it = itens.constFind(chave);
        // The first line of a product and packaging creates the working item; later ones edit it.
        // Three lines for keys (7,1), (8,1) and (7,1) give two items.
        c.itemNovo = it == itens.constEnd();
        if (c.itemNovo) {
            QueryXML_NFI->Append();
        } else {
            QueryXML_NFI->GotoBookmark(*it);
            QueryXML_NFI->Edit();
        }
        // Must come before the ICMS step, which derives nfivoutros from the value and discount
        // accumulated here.
        PreencheItemXML(det);
        PreencheCFOPEntradaXML(det);
        PreencheICMSItemXML(det);
        PreencheICMSSimplesXML(det);
        PreencheIPIItemXML(det);
        PreenchePISItemXML(det);
        PreencheCOFINSItemXML(det);
        QueryXML_NFI->Post();
        // The bookmark is taken after the post, when the row has its final place in the dataset.
        if (c.itemNovo)
            itens.insert(chave, QueryXML_NFI->Bookmark());
    }
}

// A merged line adds its quantity and values to the item; the item's unit, like its codes and
// rates, stays the first line's (one supplier code per product, so one multiplier for all).
void TFormNFPedCompra::PreencheItemXML(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    TDataSet *i = QueryXML_NFI;
    if (c.itemNovo) {
        // Skipping the first three letters of the item's column gives the header's: "nfinfnum"
        // becomes "nfnum" and "nfinfserie" becomes "nfserie". A name added to this list must
        // follow that pattern.
        for (const char *col : {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie"})
            Campo(i, col).SetValue(QueryXML_NF->FieldByName(QString::fromLatin1(col + 3)).Value());
        // The order's number is not known from the file; ConfrontaItensPedidoNota writes it on the
        // invoice item from the screen.
        Campo(i, "nfippcod").SetAsInteger(0);
        Campo(i, "nfipprocod").SetAsInteger(c.produto.Produto);
        Campo(i, "nfipuvessegcod").SetAsInteger(c.produto.Embalagem);
        Campo(i, "nfipuvemult").SetAsFloat(c.produto.Multiplicador);
        Campo(i, "nfipuveun").SetAsString(det.prod.uCom);
    }
    // These values grow with each merged line: 10 units for 100.00 and then 5 for 50.00 leave 15
    // units and 150.00.
    Soma(i, "nfiqtde", Valor(det.prod.qCom));
    Soma(i, "nfivt", Valor(det.prod.vProd));
    Soma(i, "nfivdesc", Valor(det.prod.vDesc));
    // The file gives no such value; writing a zero leaves a number in the column for the
    // confrontation.
    Soma(i, "nfivendor", 0);
}

void TFormNFPedCompra::PreencheCFOPEntradaXML(const TDetCollectionItem &det)
{
    // A merged line with a different CFOP keeps the first line's entry code, because one item can
    // hold only one.
    if (!CapturaXML().itemNovo)
        return;
    Campo(QueryXML_NFI, "nfigtcfopcod")
        .SetAsInteger(CapturaXML().cfopsReversos.value(det.prod.CFOP.trimmed().toInt()));
}

void TFormNFPedCompra::PreencheICMSItemXML(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    // Items of a Simples emitter carry a CSOSN instead of a CST and are filled by
    // PreencheICMSSimplesXML.
    if (c.Simples())
        return;
    TDataSet *i = QueryXML_NFI;
    const fisnfe::TICMS &icms = det.imposto.ICMS;
    // What the line brought before, so that the header's sums take each line once.
    const double isentoAntes = c.itemNovo ? 0 : Campo(i, "nfivisento").AsFloat();
    // Read before the column changes. A new item starts from zero, whatever defaults its row may
    // hold.
    const double outrosAntes = c.itemNovo ? 0 : Campo(i, "nfivoutros").AsFloat();
    // Codes and rates are the first line's; values add up line by line, each by its line's CST.
    if (c.itemNovo)
        Campo(i, "nfigtcst")
            .SetAsString(ConverteOrigemMercadoriaParaStr(icms.orig) +
                         ConverteCSTICMSParaStr(icms.CST));
    // Sets a rate for a new item, or where it is still null because the first line's CST gave
    // none. A rate already present is not replaced by a merged line.
    const auto taxa = [&](const char *col, double valor) {
        if (c.itemNovo || Campo(i, col).IsNull())
            Campo(i, col).SetAsFloat(valor);
    };
    using C = TCSTIcms;
    switch (icms.CST) {
    case C::cst40:
    case C::cst41:
    case C::cst50:
        taxa("nfialiqicms", 0);
        if (c.itemNovo)
            Campo(i, "nfivbcicms").SetAsFloat(0);
        // For these codes there is no taxed base, and the line's whole product value counts as
        // exempt.
        Soma(i, "nfivisento", Valor(det.prod.vProd));
        break;
    case C::cst60:
        taxa("nfialiqicms", 0);
        if (c.itemNovo) {
            Campo(i, "nfivbcicms").SetAsFloat(0);
            Campo(i, "nfivisento").SetAsFloat(0);
        }
        // Under CST 60 the tax was withheld earlier, so the base and value come from the "Ret"
        // fields, not from vBCST and vICMSST as in the cases below.
        Soma(i, "nfivbcicmsret", Valor(icms.vBCSTRet));
        Soma(i, "nfivret", Valor(icms.vICMSSTRet));
        break;
    case C::cst00:
    case C::cst10:
    case C::cst20:
    case C::cst30:
    case C::cst45:
    case C::cst51:
    case C::cst70:
    case C::cst80:
    case C::cst81:
    case C::cst90:
    case C::cst10Part:
    case C::cst90Part:
    case C::cst41Rep:
        if (ConverteModBCParaStr(icms.modBC) == QLatin1String("1"))
            break;
        taxa("nfialiqicms", Valor(icms.pICMS));
        Soma(i, "nfivbcicms", Valor(icms.vBC));
        if (c.itemNovo)
            Campo(i, "nfivisento").SetAsFloat(0);
        Soma(i, "nfivbcicmsret", Valor(icms.vBCST));
        taxa("nfigtaliqicmsret", Valor(icms.pICMSST));
        Soma(i, "nfivret", Valor(icms.vICMSST));
        break;
    default:
        break;
    }
    // Calculated anew from the accumulated columns instead of being added to, so it must follow
    // the switch. A value of 100 with a discount of 10 and a base of 70 gives 20.
    Campo(i, "nfivoutros")
        .SetAsFloat(Campo(i, "nfivt").AsFloat() - Campo(i, "nfivdesc").AsFloat() -
                    Campo(i, "nfivbcicms").AsFloat());
    if (!c.gtLido) {
        c.gt = RetornaValorSQL(QStringLiteral("select gtpauta, gtpautaret, gtpercrbcicms, "
                                              "gtpercrbcicmsret, gtaliqiva, gtaliqicmsret from gt "
                                              "where gtcod = 1"));
        c.gtLido = true;
    }
    // Without a row in gt the result is no array, and the columns keep what the file gave.
    if (c.gt.IsArray()) {
        const char *destinos[] = {"nfigtpauta", "nfigtpercrbcicms", "nfigtpautaret",
                                  "nfigtpercrbcicmsret", "nfigtaliqiva"};
        // Maps each destination to its place in the select, whose order differs: nfigtpercrbcicms
        // takes index 2 and nfigtpautaret index 1. A change to the select's columns has to be
        // matched here.
        const int origens[] = {0, 2, 1, 3, 4};
        for (int k = 0; k < 5; ++k)
            Campo(i, destinos[k]).SetValue(c.gt[origens[k]]);
        // The rate from gt is only a fallback: a rate taken from the file, such as 18, stays.
        if (Campo(i, "nfigtaliqicmsret").AsFloat() == 0)
            Campo(i, "nfigtaliqicmsret").SetValue(c.gt[5]);
    }
    // Only the change made by this line is added. If an item stood at 20 and the merged line
    // brings it to 35, the sum grows by 15; adding 35 would count the first 20 twice.
    c.somaIsento += Campo(i, "nfivisento").AsFloat() - isentoAntes;
    c.somaOutros += Campo(i, "nfivoutros").AsFloat() - outrosAntes;
}

void TFormNFPedCompra::PreencheICMSSimplesXML(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    // The counterpart of the test in PreencheICMSItemXML, so each item is filled by exactly one of
    // the two methods.
    if (!c.Simples())
        return;
    TDataSet *i = QueryXML_NFI;
    const fisnfe::TICMS &icms = det.imposto.ICMS;
    // The code and the rates stay those of the item's first line, while the credit and the base
    // below add up over merged lines.
    if (c.itemNovo) {
        Campo(i, "nfigtcsosncod").SetAsInteger(ConverteCSOSNParaStr(icms.CSOSN).toInt());
        Campo(i, "nfipcredsn").SetAsFloat(Valor(icms.pCredSN));
        Campo(i, "nfialiqicms").SetAsFloat(Valor(icms.pICMS));
    }
    Soma(i, "nfivcredicmssn", Valor(icms.vCredICMSSN));
    Soma(i, "nfivbcicms", Valor(icms.vBC));
    // No exempt value is kept for these items, and somaIsento is not touched, so the header's
    // nfvisento is zero as well.
    Campo(i, "nfivisento").SetAsFloat(0);
}

void TFormNFPedCompra::PreencheIPIItemXML(const TDetCollectionItem &det)
{
    TDataSet *i = QueryXML_NFI;
    const fisnfe::TIPI &ipi = det.imposto.IPI;
    // The code and rate come from the first line and the value adds up: lines with IPI of 5.00 and
    // 3.00 leave 8.00.
    if (CapturaXML().itemNovo) {
        Campo(i, "nfiipi_cst").SetAsString(ConverteCSTIPIParaStr(ipi.CST));
        Campo(i, "nfipercipi").SetAsFloat(Valor(ipi.pIPI));
    }
    Soma(i, "nfivipi", Valor(ipi.vIPI));
}

void TFormNFPedCompra::PreenchePISItemXML(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    if (!c.itemNovo)
        return;
    TDataSet *i = QueryXML_NFI;
    // The file's code is the supplier's exit code, so its reversal is stored. CriticaXML has
    // already made sure that one exists.
    Campo(i, "nfipis_cst")
        .SetAsString(c.cstsReversos.value(ConverteCSTPISParaStr(det.imposto.PIS.CST)));
    Campo(i, "nfipis_aliqvalor").SetAsFloat(Valor(det.imposto.PIS.vAliqProd));
    Campo(i, "nfipis_percred").SetAsFloat(0);
    Campo(i, "nfipis").SetAsFloat(Valor(det.imposto.PIS.pPIS));
}

void TFormNFPedCompra::PreencheCOFINSItemXML(const TDetCollectionItem &det)
{
    TCapturaXMLPedido &c = CapturaXML();
    if (!c.itemNovo)
        return;
    TDataSet *i = QueryXML_NFI;
    // Looked up by the PIS code, because LeReversos gathers only those; a COFINS code that differs
    // might not be in the map.
    Campo(i, "nficofins_cst")
        .SetAsString(c.cstsReversos.value(ConverteCSTPISParaStr(det.imposto.PIS.CST)));
    Campo(i, "nficofins_aliqvalor").SetAsFloat(Valor(det.imposto.COFINS.vAliqProd));
    Campo(i, "nficofins_percred").SetAsFloat(0);
    Campo(i, "nficofins").SetAsFloat(Valor(det.imposto.COFINS.pCOFINS));
}

void TFormNFPedCompra::TotalizaCabecalhoXML()
{
    TCapturaXMLPedido &c = CapturaXML();
    // The totals are the file's own, not sums of the working items, except for the exempt and
    // "outros" values, which come from the item sums.
    const auto &t = c.Nota().total.ICMSTot;
    TDataSet *q = QueryXML_NF;
    q->Edit();
    // The file's vOutro goes to nfvodesp, not to nfvoutros; the latter takes the sum calculated
    // from the items.
    const std::pair<const char *, double> totais[] = {
        {"nfbcicms", Valor(t.vBC)},    {"nfvicms", Valor(t.vICMS)}, {"nfbcicmssub", Valor(t.vBCST)},
        {"nfvicmssub", Valor(t.vST)},  {"nfvp", Valor(t.vProd)},    {"nfvf", Valor(t.vFrete)},
        {"nfvs", Valor(t.vSeg)},       {"nfvipi", Valor(t.vIPI)},   {"nfvodesc", Valor(t.vDesc)},
        {"nfvodesp", Valor(t.vOutro)}, {"nfvc", Valor(t.vNF)},      {"nfvisento", c.somaIsento},
        {"nfvoutros", c.somaOutros}};
    for (const auto &[coluna, valor] : totais)
        Campo(q, coluna).SetAsFloat(valor);
    q->Post();
}

// The file's duplicatas replace the instalments calculated from the order (numbered 1..n in the
// file's order) when the supplier has a collection type; otherwise the order's stay.
void TFormNFPedCompra::GeraParcelasXML()
{
    const TNFe &nfe = CapturaXML().Nota();
    const int cobranca =
        RetornaValorSQL(QStringLiteral("select fortccod from forn where forparcod = :0"),
                        CampoNF("nfparcod").AsInteger())
            .AsInteger();
    // Leaving here keeps the instalments already calculated, so the deletion below happens only
    // when there is something to put in their place.
    if (cobranca <= 0 || nfe.cobr.dup.Count() == 0)
        return;
    // An instalment still being edited is dropped first, so that it is not posted while the rows
    // are being deleted.
    if (QueryNFPg->State() == dsEdit || QueryNFPg->State() == dsInsert)
        QueryNFPg->Cancel();
    // Deletes from the top until nothing is left. Stepping with Next would skip rows, because a
    // deletion already moves the cursor on.
    while (!QueryNFPg->IsEmpty()) {
        QueryNFPg->First();
        QueryNFPg->Delete();
    }
    int numero = 0;
    for (const auto &dup : nfe.cobr.dup) {
        QueryNFPg->Append();
        // Instalments are numbered by position, so the duplicata's own number in the file plays no
        // part.
        QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(++numero);
        QueryNFPg->FieldByName(QStringLiteral("nfpgtccod")).SetAsInteger(cobranca);
        QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(Valor(dup->vDup));
        QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
            .SetAsDateTime(QDateTime(dup->dVenc.date(), QTime()));
        QueryNFPg->Post();
    }
}

// ---------------------------------------------------------------- the confrontation

void TFormNFPedCompra::ConfrontaNotaPedido()
{
    EscreveCritica(QStringLiteral("<br>"));
    EscreveCritica(MontaTextoCor(QStringLiteral("CONFRONTANDO NOTA COM PEDIDO DE COMPRA: "), true,
                                 QStringLiteral("black")));
    // The working datasets are filled only when there are no criticisms; otherwise there would be
    // no note to compare with.
    if (CapturaXML().criticas == 0) {
        CopiaCabecalhoXML();
        ConfrontaItensPedidoNota();
        ConfrontaTotaisPedidoNota();
    }
}

void TFormNFPedCompra::CopiaCabecalhoXML()
{
    // An invoice being inserted must stay so, hence Edit is called only from another state. The
    // row is not posted here, which lets ConfrontaTotaisPedidoNota go on writing to it.
    if (QueryNF->State() != dsInsert && QueryNF->State() != dsEdit)
        QueryNF->Edit();
    for (const char *coluna : ColunasCabecalhoXML)
        Campo(QueryNF, coluna).SetValue(Campo(QueryXML_NF, coluna).Value());
}

void TFormNFPedCompra::ConfereCampoPedidoNota(TDataSet *destino, TDataSet *origem,
                                              const QString &coluna, const QString &rotulo)
{
    // Reports a difference and then takes the note's value in either case. An order value of 10
    // against 12 in the note gives a yellow row with both, and the invoice ends with 12. The
    // destination must be in edit or insert state.
    TField &alvo = destino->FieldByName(coluna);
    const TField &fonte = origem->FieldByName(coluna);
    if (!(alvo.Value() == fonte.Value()))
        EscreveCritica(MontaLinhaDivergencia(Html(rotulo), TextoValor(alvo), TextoValor(fonte),
                                             QStringLiteral("advertencia")));
    alvo.SetValue(fonte.Value());
}

void TFormNFPedCompra::ConfereValorUnitario(double valorPedido, double valorNota)
{
    const QString pedido = FormatFloat(QStringLiteral("#,##0.0000"), valorPedido);
    const QString nota = FormatFloat(QStringLiteral("#,##0.0000"), valorNota);
    if (pedido != nota)
        EscreveCritica(MontaLinhaDivergencia(QStringLiteral("Valor Unitário"), pedido, nota,
                                             QStringLiteral("erro")));
}

void TFormNFPedCompra::ConfrontaItensPedidoNota()
{
    EscreveCritica(MontaSeparador());
    EscreveCritica(QStringLiteral("CONFRONTANDO ITENS DA NOTA"));
    EscreveCritica(MontaSeparador());
    const auto unitario = [](TDataSet *q) {
        const double qtde = Campo(q, "nfiqtde").AsFloat();
        // 150.00 for 15 units gives 10. A quantity of zero gives 0 instead of a division by zero.
        return qtde != 0 ? Campo(q, "nfivt").AsFloat() / qtde : 0.0;
    };
    // The note's items by product and packaging, read once.
    QHash<QPair<int, int>, TBookmark> itensNota;
    // InsereItensXML merged the lines by this same key, so no two working items compete for one
    // place in the map.
    for (QueryXML_NFI->First(); !QueryXML_NFI->Eof(); QueryXML_NFI->Next())
        itensNota.insert({Campo(QueryXML_NFI, "nfipprocod").AsInteger(),
                          Campo(QueryXML_NFI, "nfipuvessegcod").AsInteger()},
                         QueryXML_NFI->Bookmark());
    // Walks the invoice's items, not the note's: an invoice item without a counterpart in the note
    // keeps its values and gets an empty table.
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        AvancaProgresso();
        // Each item's heading and its divergences, both tables closed with the item.
        EscreveCritica(MontaTabela(
            QStringLiteral("<tr>") + MontaCelula(Campo(QueryNFI, "nfipprocod").AsString(), 100) +
                MontaCelula(Html(Campo(QueryNFI, "ProDes").AsString()), 500) +
                QStringLiteral("</tr>"),
            true, QStringLiteral("600")));
        EscreveCritica(MontaTabela(QString(), false, QStringLiteral("600")));
        const auto nota = itensNota.constFind({Campo(QueryNFI, "nfipprocod").AsInteger(),
                                               Campo(QueryNFI, "nfipuvessegcod").AsInteger()});
        if (nota != itensNota.constEnd()) {
            QueryXML_NFI->GotoBookmark(*nota);
            QueryNFI->Edit();
            for (const char *col : {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie"})
                Campo(QueryNFI, col).SetValue(Campo(QueryXML_NFI, col).Value());
            // The order's number as typed on the screen; a text that is not a number gives 0.
            Campo(QueryNFI, "nfippcod").SetAsInteger(EditPed->Text().trimmed().toInt());
            // Must run before the loop below, which copies the note's quantity and value into the
            // invoice item; afterwards both unit prices would be equal and no divergence could
            // show.
            ConfereValorUnitario(unitario(QueryNFI), unitario(QueryXML_NFI));
            for (const TColunaConfronto &c : ColunasConfronto)
                ConfereCampoPedidoNota(QueryNFI, QueryXML_NFI, QString::fromLatin1(c.coluna),
                                       QString::fromUtf8(c.rotulo));
            QueryNFI->Post();
        }
        EscreveCritica(QStringLiteral("</table>"));
    }
}

void TFormNFPedCompra::ConfrontaTotaisPedidoNota()
{
    // Writes into the header that CopiaCabecalhoXML put in edit state, so it has to run after it.
    // The totals end as the note's, with the differences listed.
    EscreveCritica(MontaSeparador());
    EscreveCritica(QStringLiteral("CONFRONTANDO TOTAIS DA NOTA"));
    EscreveCritica(MontaSeparador());
    EscreveCritica(MontaTabela(QString(), false, QStringLiteral("650")));
    for (const TColunaConfronto &c : TotaisConfronto)
        ConfereCampoPedidoNota(QueryNF, QueryXML_NF, QString::fromLatin1(c.coluna),
                               QString::fromUtf8(c.rotulo));
    EscreveCritica(QStringLiteral("</table>"));
}
