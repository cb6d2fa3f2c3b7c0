/*
 * Prints a stock separation map as text, either for one loading or for a list of orders. Executa
 * reads the data once, runs the body silently to learn the page total, then Saida checks the
 * loading and runs the same body again to the printer or the desktop file. The steps share linha_
 * and pagina_, which must move identically in both passes, and imprimindo_, which decides whether
 * anything is written. The header row, vehicle, routes and products stay in members between the
 * passes, while notes and locality totals are queried again in each. A step that adds a printed
 * line has to count it too, or the page breaks and the total drift.
 */
#include "printing/maps/MapaSeparacaoTexto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "products/RotinasProduto.h"
#include "sales/ParecerDesconto.h"

namespace {

// SO starts double-width printing on a dot-matrix printer and DC4 ends it, so each character
// between them takes two columns of paper. Column widths around these codes are therefore halved.
const QString SOMapa = QStringLiteral("\x0e");
const QString DC4Mapa = QStringLiteral("\x14");

// The outgoing operations whose lines go on a map.
const QString JuncaoOperacao =
    QStringLiteral("join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and opnfsta in ('GC','G') ");
// The lines of the map: attended on the loading, of an order that stands.
const QString JuncaoLinhas =
    QStringLiteral("join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod and pvsta <> "
                   "'EX' and pviqtdeatecar > 0 ");
// Refers to columns of `pvi`, so it has to follow JuncaoLinhas or another join of that table. Like
// the other fragments it ends with a blank, because statements are built by plain concatenation.
const QString JuncaoEmbalagem = QStringLiteral(
    "join uve on uveestprocod = pviprocod and uvessegcod = pviuvessegcod and uveestempparcod = "
    "pvipvempparcod ");

QString A(const QString &texto, int largura, char alinhamento, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char(alinhamento), cortar);
}

QString R(char c, int n)
{
    return RepeteCaractere(QLatin1Char(c), n);
}

} // namespace

// The brand is coalesced because joining text with a null yields null in SQL, which would wipe out
// the whole description. Without a brand, two blanks stand between the section and the last part.
QString ExprDescricaoProdutoMapa()
{
    return QStringLiteral(
        "cast(segdes||' '||coalesce(marcasdes,'')||' '||ssegdes as varchar(254))");
}

// Only the brand is an outer join. A line whose section or `sseg` row is missing drops out of the
// product list.
QString JuncoesDescricaoProdutoMapa()
{
    // `promarcascod` may be empty: the product stays on the map.
    return QStringLiteral("left join marcas on marcascod = promarcascod join seg on segcod = "
                          "prosegcod join sseg on ssegcod = pviuvessegcod ");
}

const QString TMapaSeparacaoTexto::TextoIndisponivel =
    QStringLiteral("Este carregamento não mais está disponível para mapeamento.");
const QString TMapaSeparacaoTexto::TextoErroImpressao =
    QStringLiteral("Erro na Impressão!\r\n1 - Verifique se a impressora está on-line.\r\n2 - "
                   "Utilize o ambiente de ReImpressão do Mapa de separação.");

// The five widths add up to 156, the length of the "=" rules while AcrescimoRegua is 0. LinhaItem
// subtracts fixed amounts from w1, w4 and w5 (11, 13 and 23), so those columns cannot shrink to
// these values or below.
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout0()
{
    TQuadroMapaSeparacao q;
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLayout0");
    q.Larguras = {19, 9, 15, 25, 88};
    q.ControleInicial = TImpressaoMatricial::ControlePadrao();
    return q;
}

// Starts from layout 0, so a change to the widths or the printer set-up there also changes this
// layout.
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout4()
{
    TQuadroMapaSeparacao q = QuadroMapaSeparacaoLayout0();
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLayout4");
    q.SoCarregamentos = true;
    q.Observacoes = TObservacoesMapa::SempreMapa;
    return q;
}

TMapaSeparacaoTexto::TMapaSeparacaoTexto(TQuadroMapaSeparacao quadro, int empresa, int carcod,
                                         std::vector<int> pedidos, QString impressora, bool avisar)
    : quadro_(std::move(quadro))
    , empresa_(empresa)
    , carcod_(carcod)
    , pedidos_(std::move(pedidos))
    , impressora_(std::move(impressora))
    , avisar_(avisar)
{
}

// Defaulted here and not in the header, where TQuery and TImpressaoMatricial are only forward
// declared: destroying the unique_ptr members needs the complete types.
TMapaSeparacaoTexto::~TMapaSeparacaoTexto() = default;

bool TMapaSeparacaoTexto::EmArquivo() const
{
    return impressora_ == TImpressaoMatricial::DestinoArquivo;
}

// Drops the text during the counting pass, but the caller has already built the argument by then.
// Anything costly in it, such as a query, needs its own test of imprimindo_, and so does any
// direct use of saida_.
void TMapaSeparacaoTexto::Escreve(const QString &texto)
{
    if (imprimindo_)
        saida_->ImprimirLinha(texto);
}

// The two codes add characters that take no space on paper, so text has to be padded to its width
// before it is wrapped.
QString TMapaSeparacaoTexto::Expandido(const QString &texto) const
{
    return EmArquivo() ? texto : SOMapa + texto + DC4Mapa;
}

// Must take the same branch as ValorCondicao, since one writes the placeholder and the other
// supplies its value: an integer for a loading, an array for a list. The list is a single bound
// value, so the statement stays the same for one order or fifty. The trailing blank is needed
// because callers append "and …" or "order by …" directly.
QString TMapaSeparacaoTexto::CondicaoPedidos(const QString &parametro) const
{
    if (ModoCarregamento() || quadro_.SoCarregamentos)
        return QStringLiteral("pvcarcod = ") + parametro + QLatin1Char(' ');
    return QStringLiteral("pvcod = any (cast(") + parametro + QStringLiteral(" as integer[])) ");
}

Variant TMapaSeparacaoTexto::ValorCondicao() const
{
    if (ModoCarregamento() || quadro_.SoCarregamentos)
        return Variant(carcod_);
    return Variant(ListaInteirosSQL(pedidos_));
}

// Depends on cabecalho_ being open already. Called earlier, it would fall back to the session's
// company even for a loadings-only layout.
int TMapaSeparacaoTexto::EmpresaPedidos() const
{
    if (quadro_.SoCarregamentos && cabecalho_ && !cabecalho_->IsEmpty())
        return cabecalho_->FieldByName(QStringLiteral("carempparcod")).AsInteger();
    return Sessao.CodigoEmpresa;
}

int TMapaSeparacaoTexto::EmpresaConsultas() const
{
    return quadro_.EmpresaDoCarregamento ? empresa_ : Sessao.CodigoEmpresa;
}

void TMapaSeparacaoTexto::Executa()
{
    // Orders mode without orders (a caller with nothing saved): nothing to print.
    if (!quadro_.SoCarregamentos && !ModoCarregamento() && pedidos_.empty())
        return;
    if (quadro_.SoCarregamentos && carcod_ < 1) {
        // No loading: only the availability check, which fails.
        Saida();
        return;
    }
    SelecionaDados();
    // The time is taken once from the server, so every page carries the same date and hour.
    const QDateTime agora = DataHoraServidor();
    data_ = FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora);
    hora_ = FormatDateTime(QStringLiteral("hh:mm:ss"), agora);
    IniciaLargurasMapaSeparacao();

    // The counting pass: no output is opened, nothing is written.
    saida_ = std::make_unique<TImpressaoMatricial>(impressora_, QString());
    // The output object exists here only so that saida_ is set; the steps skip it while
    // imprimindo_ is false. This pass runs outside the savepoint of Saida, so an error in its note
    // or locality queries goes to the caller.
    saida_->SomenteContar = true;
    imprimindo_ = false;
    ImprimeCorpoMapa();
    // Kept across the second run, because ImprimeCorpoMapa resets pagina_ but not totalPaginas_.
    // The footers and the summary of the printing pass read it.
    totalPaginas_ = pagina_;
    saida_.reset();

    Saida();
}

// Everything from the availability check to the end of printing lies inside one savepoint. Each
// normal exit confirms it and the error path cancels it, so a new early return must confirm it as
// well.
void TMapaSeparacaoTexto::Saida()
{
    TEscopoSavepoint bloco;
    try {
        // With carcod 0 and an order list there is no loading to check. A loadings-only layout is
        // checked even without one, which is how a missing loading ends in the "no longer
        // available" message.
        if (carcod_ != 0 || quadro_.SoCarregamentos) {
            if (!ExisteRegistroSQL(QStringLiteral("Select carcod from car where carcod=:0 and "
                                                  "(carsta not in ('EX','AT','EF')) and "
                                                  "carempparcod=:1"),
                                   VarArrayOf({carcod_, EmpresaConsultas()}))) {
                // The savepoint is closed before the message appears, so it is not held open while
                // the user reads it.
                bloco.Confirmar();
                if (avisar_)
                    MostraMensagem(TextoIndisponivel, MENS_ADVERTENCIA);
                return;
            }
        }
        if (!produtos_) {
            // nothing was selected (a loadings-only layout without a loading)
            bloco.Confirmar();
            return;
        }
        saida_ = std::make_unique<TImpressaoMatricial>(
            impressora_, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Mapa.txt")));
        saida_->ControleInicial = quadro_.ControleInicial;
        saida_->Iniciar();
        // Set only after Iniciar has returned, so Escreve never writes to an output that failed to
        // start.
        imprimindo_ = true;
        ImprimeCorpoMapa();
        saida_->Finalizar();
        saida_.reset();
        bloco.Confirmar();
    } catch (const std::exception &) {
        // Nothing is delivered; what the printing pass read is rolled back to the savepoint so
        // that the caller's transaction goes on.
        saida_.reset();
        imprimindo_ = false;
        // A rollback that fails as well is swallowed, so the user still gets the printing message
        // and Executa still returns normally.
        try {
            bloco.Cancelar();
        } catch (const std::exception &) {
        }
        if (avisar_)
            MostraMensagem(TextoErroImpressao, MENS_INFORMACAO);
    }
}

// The order of the steps matters: cabecalho_ is opened first because EmpresaPedidos and the
// vehicle lookup read it, and ordem_ is read before SqlProdutosMapa builds its sorting from it.
// Unless overridden, the statements that share `parametros` expect the company as :0 and the
// loading or list as :1.
void TMapaSeparacaoTexto::SelecionaDados()
{
    const int empresa = Sessao.CodigoEmpresa;
    // The column name is written into the statement because an identifier cannot be bound; the
    // callers pass literals only. Anything other than "S" counts as off.
    const auto flag = [empresa](const char *coluna) {
        return RetornaValorSQL(QStringLiteral("Select ") + QString::fromLatin1(coluna) +
                                   QStringLiteral(" from conf where confempparcod = :0"),
                               Variant(empresa))
                   .AsString() == QLatin1String("S");
    };
    resumo_ = flag("confimpsummapsep");
    quebraEndereco_ = flag("confquebraend");
    observacoes_ = quadro_.Observacoes == TObservacoesMapa::SempreMapa || flag("confimpobsmapsep");
    ordem_ =
        RetornaValorSQL(QStringLiteral("Select conf_ordem_map from conf where confempparcod = :0"),
                        Variant(empresa))
            .AsInteger();

    // The loading's header row: its latest assembly ('MT') and its totals.
    const QString linhas = QStringLiteral("from pv ") + JuncaoLinhas + JuncaoOperacao;
    const QString doCarregamento =
        QStringLiteral("where pvcarcod = carcod and pvempparcod = carempparcod");
    // One row with the totals as correlated subselects, so the lines of the orders do not multiply
    // it. In orders mode it asks for loading 0, and the readers of cabecalho_ therefore test
    // IsEmpty before taking a field.
    cabecalho_ = AbreConsultaSQL(
        QStringLiteral("select carcod, carempparcod, carsta, carveicod, (select max(carsdhi) from "
                       "cars where carscarsta = 'MT' and carscarcod = carcod and "
                       "carscarempparcod = carempparcod) as carsdatahora, (select count(*) "
                       "from pv where pvcarcod = carcod and pvempparcod = carempparcod and pvsta "
                       "<> 'EX' and pvvtatecar > 0) as qtde, (select sum(pvivvate * "
                       "pviqtdeatecar) ") +
            linhas + doCarregamento +
            QStringLiteral(") as valor, (select sum(uvepesob * "
                           "pviqtdeatecar) ") +
            linhas + JuncaoEmbalagem + doCarregamento +
            QStringLiteral(") as peso, (select sum(uvevol * pviqtdeatecar) ") + linhas +
            JuncaoEmbalagem + doCarregamento +
            QStringLiteral(") as volume from car where carcod = :0 and carempparcod = :1"),
        VarArrayOf({ModoCarregamento() ? carcod_ : 0, empresa_}));
    const int empresaPedidos = EmpresaPedidos();
    const Variant parametros = VarArrayOf({empresaPedidos, ValorCondicao()});

    // One order marked 'BL' is enough to add the client and invoice line to the header of every
    // page.
    bl_ = ExisteRegistroSQL(QStringLiteral("select pvca from pv where pvempparcod = :0 and ") +
                                CondicaoPedidos(QStringLiteral(":1")) +
                                QStringLiteral("and pvca = 'BL' limit 1"),
                            parametros);

    const int veiculo = cabecalho_->IsEmpty()
                            ? 0
                            : cabecalho_->FieldByName(QStringLiteral("carveicod")).AsInteger();
    const Variant vei = RetornaValorSQL(
        QStringLiteral("select veides, veiplaca from vei where veicod = :0"), Variant(veiculo));
    veiculo_ = vei[0].AsString();
    placa_ = vei[1].AsString();

    // The order condition sits in the `on` clause; with an inner join it filters just as a `where`
    // would. Lines with nothing attended are not excluded here but add zero weight.
    pesoBruto_ = RetornaValorSQL(QStringLiteral("select sum(pviqtdeatecar * uvepesob) as "
                                                "pesobruto from pv join pvi on pvempparcod = :0 "
                                                "and ") +
                                     CondicaoPedidos(QStringLiteral(":1")) +
                                     QStringLiteral("and pvsta <> 'EX' and pvipvcod = pvcod and "
                                                    "pvipvempparcod = pvempparcod ") +
                                     JuncaoOperacao + JuncaoEmbalagem,
                                 parametros)
                     .AsFloat();

    // Routes are reached from each order's client through its locality. Grouping lists a route
    // once however many orders share it, and two routes print as "first / second".
    QStringList rotas;
    const auto consultaRotas = AbreConsultaSQL(
        QStringLiteral("Select rotacod, rotades from pv join cli on pvsta <> 'EX' and "
                       "pvempparcod = :0 and ") +
            CondicaoPedidos(QStringLiteral(":1")) + QStringLiteral("and pvcliparcod = cliparcod ") +
            JuncaoOperacao +
            QStringLiteral("join loc on cliloccod = loccod join rota on locrotacod = rotacod "
                           "group by rotacod, rotades Order by rotades"),
        parametros);
    for (consultaRotas->First(); !consultaRotas->Eof(); consultaRotas->Next())
        rotas << consultaRotas->FieldByName(QStringLiteral("rotades")).AsString();
    rotas_ = rotas.join(QStringLiteral(" / "));

    produtos_ = AbreConsultaSQL(SqlProdutosMapa(), parametros);
}

// The address comes first in the sorting, after the order number when PorPedido is set, because
// ImprimeCorpoMapa detects a new address by comparing neighbouring rows. Packaging values are part
// of the grouping, so one product sold in two packagings gives two lines. A column added through
// ColunasProdutos that is not an aggregate needs its term in GrupoProdutos, or the database
// rejects the statement. The lateral subselect gives the packaging quantity a name that both the
// "(FRACIONADO)" test and the grouping can use.
QString TMapaSeparacaoTexto::SqlProdutosMapa() const
{
    const QString porPedido = quadro_.PorPedido ? QStringLiteral("pvcod, ") : QString();
    return QStringLiteral("select ") + porPedido + QStringLiteral("pviprocod as procod, ") +
           ExprDescricaoProdutoMapa() +
           QStringLiteral(" as prodes, sum(pviqtdeatecar) as qtde, estend, proref, pviuveun as "
                          "proun, cast(case when proqem <> pviuvemult then '(FRACIONADO)' else "
                          "null end as varchar(14)) as fr") +
           quadro_.ColunasProdutos + QStringLiteral(" from pv ") + JuncaoLinhas + JuncaoOperacao +
           QStringLiteral("join pro on pviprocod = procod join lateral (select ") +
           ExprQtdeEmbalagemProduto() +
           QStringLiteral(" as proqem) qem on true join est on estprocod = procod and "
                          "estempparcod = pvempparcod ") +
           JuncoesDescricaoProdutoMapa() + QStringLiteral("where pvempparcod = :0 and ") +
           CondicaoPedidos(QStringLiteral(":1")) +
           // grouped by the expressions: `pro` has columns of its own named prodes
           QStringLiteral("Group by ") + porPedido +
           QStringLiteral("pviprocod, segdes, marcasdes, ssegdes, estend, proref, pviuveun, "
                          "proqem, pviuvemult") +
           quadro_.GrupoProdutos + QStringLiteral(" Order by ") + porPedido +
           (ordem_ == 1 ? QStringLiteral("estend, prodes")
                        : QStringLiteral("estend, proref, prodes"));
}

void TMapaSeparacaoTexto::IniciaLargurasMapaSeparacao()
{
    w1_ = quadro_.Larguras[0];
    w2_ = quadro_.Larguras[1];
    w3_ = quadro_.Larguras[2];
    w4_ = quadro_.Larguras[3];
    w5_ = quadro_.Larguras[4];
}

// Runs once per pass, so it resets the counters and rewinds the products itself. The current
// address is set before the headings because they print it. With no products the map still gets
// its header, an empty address and a footer of 0 items.
void TMapaSeparacaoTexto::ImprimeCorpoMapa()
{
    totalQtde_ = 0;
    pagina_ = 0;
    linha_ = 0;
    itensEndereco_ = 0;
    itens_ = 0;
    produtos_->First();
    enderecoAtual_ =
        produtos_->Eof() ? QString() : produtos_->FieldByName(QStringLiteral("estend")).AsString();
    ImprimeCabecalhoMapa();
    ImprimeCabecalhoEndereco();
    for (; !produtos_->Eof(); produtos_->Next()) {
        if (quebraEndereco_ &&
            produtos_->FieldByName(QStringLiteral("estend")).AsString() != enderecoAtual_)
            TrocaEnderecoMapa();
        ImprimeItemMapa();
    }
    ImprimeRodapeEndereco();
    if (observacoes_)
        ImprimeObservacoesMapa();
    if (resumo_)
        ImprimeResumoMapa();
    if (imprimindo_)
        saida_->ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::SoImpressora);
}

// Starts a page: the line count returns to 0 and the page number rises. The header's counted
// height varies: 5 lines, one more with bl_, one per route line, then 2. With a single route line
// and no bl_ that is 8, leaving 54 of the 62.
void TMapaSeparacaoTexto::ImprimeCabecalhoMapa()
{
    linha_ = 0;
    ++pagina_;
    const bool pl = !EmArquivo() && ModoCarregamento();
    const QString so = pl ? SOMapa : QString();
    Escreve(so + A(RetornaNomeEmpresa(), 35, 'e') +
            A(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina_), 25, 'd') +
            QStringLiteral(" Emissao:") + A(data_, 10, 'd'));
    Escreve(so + A(QStringLiteral("Mapa para separacao de produtos"), 45, 'e') +
            A(QStringLiteral("Hora...:"), pl ? 22 : 27, 'd') + A(hora_, 10, 'd'));
    Escreve(so + A(QStringLiteral(" "), RecuoUsuarioMapa(), 'e') +
            A(QStringLiteral("Usuario:"), pl ? 22 : 19, 'd') + A(Sessao.Login.toUpper(), 10, 'd'));
    Escreve(R('=', LarguraRegua()));
    // Guarded although Escreve would discard the text, because in orders mode building it runs a
    // query. The line is counted below in both passes.
    if (imprimindo_)
        Escreve(LinhaIdentificacaoMapa());
    Escreve(SOMapa + QStringLiteral("Peso Bruto : ") +
            FormatFloat(QStringLiteral("#,##0.00"), pesoBruto_) + QStringLiteral(" Kg"));
    linha_ += 5;
    if (bl_) {
        // Counted outside the test of imprimindo_ so that both passes agree; only the query and
        // the writing belong to the printing pass.
        linha_ += 1;
        if (imprimindo_) {
            // A loading finds its invoices by the loading number, an order list through the
            // invoice items. The sorting puts the lowest order number first, then its lowest
            // invoice number, and the header shows just one pair.
            const Variant bl =
                ModoCarregamento()
                    ? RetornaValorSQL(
                          QStringLiteral("Select pardes, pvcod, nfnum, nfserie from nf join pv "
                                         "on nfpvcarcod = :0 and nfempparcod = :1 and nfpvcarcod "
                                         "= pvcarcod and nfempparcod = pvempparcod join par on "
                                         "parcod = nfparcod order by pvcod, nfnum"),
                          VarArrayOf({carcod_, Sessao.CodigoEmpresa}))
                    : RetornaValorSQL(
                          QStringLiteral(
                              "Select pardes, pvcod, nfnum, nfserie from nf join nfi on "
                              "nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = "
                              "nfparcod and nfinfempparcod = nfempparcod join pv on nfippcod = "
                              "pvcod and nfempparcod = pvempparcod and nfempparcod = :0 join par "
                              "on parcod = nfparcod where pvcod = any (cast(:1 as integer[])) "
                              "order by pvcod, nfnum"),
                          VarArrayOf({Sessao.CodigoEmpresa, ListaInteirosSQL(pedidos_)}));
            Escreve(QStringLiteral("Cliente: ") + bl[0].AsString() + QStringLiteral("   Pedido: ") +
                    bl[1].AsString() + QStringLiteral("   Nota Fiscal: ") + bl[2].AsString() +
                    QLatin1Char('-') + bl[3].AsString());
        }
    }
    ImprimeRotasMapa();
    Escreve(QStringLiteral("Veiculo: ") + veiculo_ + QStringLiteral(" - Placa: ") + placa_);
    Escreve(R('=', LarguraRegua()));
    linha_ += 2;
}

QString TMapaSeparacaoTexto::LinhaIdentificacaoMapa() const
{
    if (ModoCarregamento()) {
        // Stays invalid when there is no header row, and the date is then left blank.
        const QDateTime montagem =
            cabecalho_->IsEmpty()
                ? QDateTime()
                : cabecalho_->FieldByName(QStringLiteral("carsdatahora")).AsDateTime();
        const QString texto =
            QStringLiteral("Carregamento : ") + FormatFloat(QStringLiteral("00000"), carcod_) +
            QStringLiteral("      Data : ") +
            (montagem.isValid() ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), montagem)
                                : QString());
        return EmArquivo() ? texto : SOMapa + texto + DC4Mapa;
    }
    const Variant primeiro = RetornaValorSQL(
        QStringLiteral("select pvcod, pvdlanc from pv where pvempparcod = :0 and "
                       "pvcod = any (cast(:1 as integer[])) order by pvcod limit 1"),
        VarArrayOf({Sessao.CodigoEmpresa, ListaInteirosSQL(pedidos_)}));
    return QStringLiteral("Pedido : ") +
           FormatFloat(QStringLiteral("00000"), primeiro[0].AsInteger()) +
           QStringLiteral("      Data : ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), primeiro[1].AsDateTime());
}

void TMapaSeparacaoTexto::ImprimeRotasMapa()
{
    ImprimeLinhasRotas(rotas_);
}

// Every wrapped line is counted, so a loading with many routes leaves less room for items on each
// page. Continuation lines get 15 blanks, the length of the title, to stay aligned under the
// first.
void TMapaSeparacaoTexto::ImprimeLinhasRotas(const QString &rotas)
{
    const QStringList linhas = QuebraTextoLinhas(rotas, 95, true, true);
    for (int i = 0; i < linhas.size(); ++i) {
        const QString titulo = i == 0 ? QStringLiteral("Rota(s)      : ") : QString(15, u' ');
        Escreve((EmArquivo() ? titulo : SOMapa + titulo + DC4Mapa) + linhas.at(i));
        ++linha_;
    }
}

// Does not repeat any item heading. Callers that go on printing items or localities have to print
// their titles again afterwards.
void TMapaSeparacaoTexto::QuebraPaginaMapa()
{
    if (imprimindo_)
        saida_->ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::SoImpressora);
    ImprimeCabecalhoMapa();
}

// The room for all 4 lines is tested beforehand, so the heading is never split between pages.
void TMapaSeparacaoTexto::ImprimeCabecalhoEndereco()
{
    if (!Cabe(4))
        QuebraPaginaMapa();
    linha_ += 4;
    Escreve(QStringLiteral(" Endereco : ") + enderecoAtual_);
    Escreve(QString());
    Escreve(QLatin1Char(' ') + A(QStringLiteral("Qtde Ped."), w1_ - 1, 'e') + QLatin1Char('|') +
            A(QStringLiteral("Unid."), w2_ - 1, 'c') + QLatin1Char('|') +
            A(QStringLiteral("Qtde Atend."), w3_ - 1, 'e') + QLatin1Char('|') +
            A(QStringLiteral("Ref."), w4_ - 1, 'e') + QLatin1Char('|') +
            A(QStringLiteral("Produto"), w5_, 'e'));
    Escreve(ReguaItens());
}

QString TMapaSeparacaoTexto::ReguaItens() const
{
    return QLatin1Char(' ') + R('-', w1_ - 1) + QLatin1Char('+') + R('-', w2_ - 1) +
           QLatin1Char('+') + R('-', w3_ - 1) + QLatin1Char('+') + R('-', w4_ - 1) +
           QLatin1Char('+') + R('-', w5_);
}

// Double-width fields are halved to line up with ReguaItens. With w1 19, the quantity has 8
// characters that take 16 columns, and two blanks complete the 18 of the rule. With w4 25, the
// reference has 12 characters for 24 columns. The product column splits 88 into 65, 13 and 10 for
// description, "(FRACIONADO)" mark and code. The third column is left blank.
QString TMapaSeparacaoTexto::LinhaItem() const
{
    const auto campo = [this](const char *nome) {
        return produtos_->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    const double qtde = produtos_->FieldByName(QStringLiteral("qtde")).AsFloat();
    return QLatin1Char(' ') + SOMapa +
           A(FormatFloat(QStringLiteral("#,##0.00"), qtde), w1_ - 11, 'd', true) + DC4Mapa +
           QStringLiteral("  |") + A(campo("proun"), w2_ - 1, 'c', true) + QLatin1Char('|') +
           A(QStringLiteral(" "), w3_ - 1, 'e', true) + QLatin1Char('|') + SOMapa +
           A(campo("proref"), w4_ - 13, 'e', true) + DC4Mapa + QLatin1Char('|') +
           A(campo("prodes"), w5_ - 23, 'e', true) + A(campo("fr"), 13, 'e', true) +
           A(campo("procod"), 10, 'e', true);
}

// An item and its rule are kept together as 2 lines. On a page where the header took 8 and the
// address heading 4, the count starts at 12, so 25 items bring it to exactly 62 and the next one
// breaks the page.
void TMapaSeparacaoTexto::ImprimeItemMapa()
{
    if (!Cabe(2)) {
        QuebraPaginaMapa();
        ImprimeCabecalhoGrupo();
    }
    linha_ += 2;
    ++itensEndereco_;
    ++itens_;
    Escreve(LinhaItem());
    Escreve(ReguaItens());
    // Added up only while printing, since just the summary reads it and no page break depends on
    // it.
    if (imprimindo_)
        totalQtde_ += produtos_->FieldByName(QStringLiteral("qtde")).AsFloat();
}

// If the two lines do not fit, the footer moves to a new page that has the map header but no item
// titles. Its halves are w1 to w4 (68) and w5 (88), together the 156 of the rule in layout 0.
void TMapaSeparacaoTexto::ImprimeRodapeEndereco()
{
    if (!Cabe(2))
        QuebraPaginaMapa();
    linha_ += 2;
    Escreve(QLatin1Char(' ') + R('=', LarguraRegua()));
    Escreve(
        QLatin1Char(' ') +
        A(QString::number(itensEndereco_) + QStringLiteral(" Itens no endereco ") + enderecoAtual_,
          w1_ + w2_ + w3_ + w4_, 'e') +
        A(QStringLiteral("Pagina : ") + QString::number(pagina_) + QStringLiteral(" de ") +
              QString::number(totalPaginas_),
          w5_, 'd'));
}

// The footer has to come first, because it prints the count and name of the address being left.
// Only then are both replaced and the new heading printed on a fresh page.
void TMapaSeparacaoTexto::TrocaEnderecoMapa()
{
    ImprimeRodapeEndereco();
    QuebraPaginaMapa();
    itensEndereco_ = 0;
    enderecoAtual_ = produtos_->FieldByName(QStringLiteral("estend")).AsString();
    ImprimeCabecalhoEndereco();
}

// The two statements number their parameters differently: the map note binds the loading as :0 and
// the company as :1, the others the company first. Orders with an empty note are not filtered out,
// so their number is still listed. Text is wrapped at 128 characters and each piece is counted as
// a line.
void TMapaSeparacaoTexto::ImprimeObservacoesMapa()
{
    const bool mapa = quadro_.Observacoes == TObservacoesMapa::SempreMapa;
    const auto notas =
        mapa ? AbreConsultaSQL(QStringLiteral("Select pvcod, pvobsmap as obs from pv where pvsta "
                                              "<> 'EX' and pvcarcod = :0 and pvempparcod = :1 "
                                              "order by pvcod"),
                               VarArrayOf({carcod_, empresa_}))
             : AbreConsultaSQL(QStringLiteral("Select pvcod, ") +
                                   (quadro_.Observacoes == TObservacoesMapa::PedidoPorConfiguracao
                                        ? QStringLiteral("pvobsped")
                                        : QStringLiteral("pvobs")) +
                                   QStringLiteral(" as obs from pv where "
                                                  "pvempparcod = :0 and pvsta <> 'EX' and ") +
                                   CondicaoPedidos(QStringLiteral(":1")) +
                                   QStringLiteral("order by pvcod"),
                               VarArrayOf({EmpresaConsultas(), ValorCondicao()}));
    for (notas->First(); !notas->Eof(); notas->Next()) {
        const QString texto = QStringLiteral("OBS: Pedido - ") +
                              notas->FieldByName(QStringLiteral("pvcod")).AsString() +
                              QStringLiteral("  ") +
                              notas->FieldByName(QStringLiteral("obs")).AsString();
        for (const QString &linha : QuebraTextoLinhas(texto, 128, false, true))
            ImprimeLinhaObservacao(linha);
    }
}

void TMapaSeparacaoTexto::ImprimeLinhaObservacao(const QString &linha)
{
    // Breaks the page on its own, without QuebraPaginaMapa, because the form feed is followed by
    // CR LF here. An override of QuebraPaginaMapa therefore does not affect the notes.
    if (!Cabe(1)) {
        if (imprimindo_)
            saida_->ImprimirControle(QByteArrayLiteral("\x0c\r\n"), TModoSaida::SoImpressora);
        ImprimeCabecalhoMapa();
    }
    linha_ += 1;
    Escreve(linha);
}

// Always starts a page. The 10 lines counted are the three blank lines, the title and the six
// totals, so adding an entry to the table means raising that number.
void TMapaSeparacaoTexto::ImprimeResumoMapa()
{
    QuebraPaginaMapa();
    linha_ += 10;
    Escreve(QString());
    Escreve(QString());
    Escreve(EmArquivo() ? QStringLiteral("Resumo :")
                        : SOMapa + QStringLiteral("Resumo :") + DC4Mapa);
    Escreve(QString());
    // Value, weight and volume come from the loading's header row, so they print as zero when
    // there is none.
    const auto valor = [this](const char *nome) {
        return cabecalho_->IsEmpty() ? 0.0
                                     : cabecalho_->FieldByName(QString::fromLatin1(nome)).AsFloat();
    };
    const QString inteiro = QStringLiteral("#,##0");
    const QString decimal = QStringLiteral("#,##0.00");
    const std::pair<QString, QString> resumo[] = {
        {QStringLiteral("Paginas:"), QStringLiteral("1 a ") + FormatFloat(inteiro, totalPaginas_)},
        {QStringLiteral("Qtde Itens:"), FormatFloat(inteiro, produtos_->RecordCount())},
        {QStringLiteral("Qtde Volumes:"), FormatFloat(inteiro, totalQtde_)},
        {QStringLiteral("Valor total:"), FormatFloat(decimal, valor("valor"))},
        {QStringLiteral("Peso total:"), FormatFloat(decimal, valor("peso"))},
        {QStringLiteral("Volume total:"), FormatFloat(decimal, valor("volume"))},
    };
    for (const auto &[rotulo, texto] : resumo)
        Escreve(A(rotulo, 40, 'e') + A(texto, 15, 'd'));
    ImprimeResumoLocalidades();
}

// Order lines are summed in subselects and not joined in the outer query, otherwise an order with
// three lines would count as three orders. Two orders of one client give 2 orders but 1 delivery.
// `p` has to keep pvopnfcod because JuncaoOperacao refers to it. A locality without a municipality
// row stays, with no state.
void TMapaSeparacaoTexto::ImprimeResumoLocalidades()
{
    // The orders of the map (of the loading's own company), then per locality their count, the
    // clients delivered to, and the value and weight of their lines.
    const int empresa = ModoCarregamento() && !cabecalho_->IsEmpty()
                            ? cabecalho_->FieldByName(QStringLiteral("carempparcod")).AsInteger()
                            : Sessao.CodigoEmpresa;
    const QString linhasLocalidade =
        QStringLiteral("from p p2 join pvi on pvipvcod = p2.pvcod and pvipvempparcod = "
                       "p2.pvempparcod and pviqtdeatecar > 0 join opnf o2 on o2.opnfcod = "
                       "p2.pvopnfcod and o2.opnfnat = 'S' and o2.opnfsta in ('GC','G') join cli "
                       "c2 on c2.cliparcod = p2.pvcliparcod ");
    const auto localidades = AbreConsultaSQL(
        QStringLiteral("with p as (select pvcod, pvempparcod, pvcliparcod, pvopnfcod from pv "
                       "where pvempparcod = :0 and ") +
            CondicaoPedidos(QStringLiteral(":1")) +
            QStringLiteral("and pvsta <> 'EX') Select loccod, locdes, munufsigla as uf, "
                           "count(pvcod) as qtdepedidos, count(distinct cliparcod) as "
                           "qtdeentregas, (select sum(pvivvate * pviqtdeatecar) ") +
            linhasLocalidade +
            QStringLiteral("where c2.cliloccod = loc.loccod) as valor, (select sum(uvepesob * "
                           "pviqtdeatecar) ") +
            linhasLocalidade + JuncaoEmbalagem +
            QStringLiteral("where c2.cliloccod = loc.loccod) as peso from p join cli on "
                           "pvcliparcod = cliparcod ") +
            JuncaoOperacao +
            QStringLiteral("join loc on cliloccod = loccod left join mun on muncod = locmuncod "
                           "group by loccod, locdes, munufsigla Order by loccod"),
        VarArrayOf({empresa, ValorCondicao()}));
    ImprimeTitulosLocalidades();
    for (localidades->First(); !localidades->Eof(); localidades->Next()) {
        // Borrowed from the local query so that the virtual line step can read the current row. It
        // is cleared after the loop because the query is destroyed on return.
        localidade_ = localidades.get();
        ImprimeLinhaLocalidade();
    }
    localidade_ = nullptr;
}

// Makes no fit test of its own and relies on following a page start closely. After an 8-line
// header and the 10 lines of the summary the count reaches 20, leaving room for 42 localities.
void TMapaSeparacaoTexto::ImprimeTitulosLocalidades()
{
    linha_ += 2;
    Escreve(R('=', LarguraRegua()));
    Escreve(A(QStringLiteral("Localidade"), 13, 'e') + A(QStringLiteral(" "), 50, 'e') +
            A(QStringLiteral("UF"), 7, 'e') + A(QStringLiteral("Pedidos"), 12, 'e') +
            A(QStringLiteral("Entregas"), 10, 'e') +
            (LocalidadeComValor() ? A(QStringLiteral("Valor"), 20, 'd') : QString()) +
            A(QStringLiteral("Peso"), 20, 'd'));
}

// A row that does not fit repeats the titles on the new page. The value column depends on
// LocalidadeComValor here and in the titles alike, so both stay aligned when a layout drops it.
void TMapaSeparacaoTexto::ImprimeLinhaLocalidade()
{
    if (!Cabe(1)) {
        QuebraPaginaMapa();
        ImprimeTitulosLocalidades();
    }
    linha_ += 1;
    // The return type is spelled out because a lambda would otherwise deduce a plain TField and
    // copy the field.
    const auto campo = [this](const char *nome) -> TField & {
        return localidade_->FieldByName(QString::fromLatin1(nome));
    };
    const QString contagem = MascaraContagemLocalidade();
    const QString decimal = QStringLiteral("#,##0.00");
    Escreve(A(campo("loccod").AsString(), 13, 'e') + A(campo("locdes").AsString(), 50, 'e') +
            A(campo("uf").AsString(), 7, 'e') +
            A(FormatFloat(contagem, campo("qtdepedidos").AsFloat()), 12, 'e') +
            A(FormatFloat(contagem, campo("qtdeentregas").AsFloat()), 10, 'e') +
            (LocalidadeComValor() ? A(FormatFloat(decimal, campo("valor").AsFloat()), 20, 'd')
                                  : QString()) +
            A(FormatFloat(decimal, campo("peso").AsFloat()), 20, 'd'));
}

// The object lives only for this call, so no counter or query is carried from one map to the next.
// The order list is copied into it.
void TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0(int empresa, int carcod,
                                                      const std::vector<int> &pedidos,
                                                      const QString &impressora, bool avisar)
{
    TMapaSeparacaoTexto(QuadroMapaSeparacaoLayout0(), empresa, carcod, pedidos, impressora, avisar)
        .Executa();
}

// Passes an empty order list, which is never consulted: a loadings-only layout takes its condition
// from carcod and stops before the selection when that is below 1.
void TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout4(int empresa, int carcod,
                                                      const QString &impressora, bool avisar)
{
    TMapaSeparacaoTexto(QuadroMapaSeparacaoLayout4(), empresa, carcod, {}, impressora, avisar)
        .Executa();
}
