/*
 * Prints a selection of invoices as drafts, and optionally as authorization copies, through a
 * layout description, and keeps the table that maps layout keys to their print functions. An entry
 * point finds the function by key, which builds a TRascunhoLayout and calls Executa; this opens
 * the selection once and walks it in one pass per mode. For each invoice the datasets are opened
 * and bound to the engine before the header, items and totals are printed from them. The current
 * output, engine, mode and datasets are members shared by these steps, so an output must be
 * prepared before its pass, and the print functions must be registered before an entry point needs
 * them.
 */
#include "printing/drafts/RascunhoLayout.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "printing/manager/RotinasTextoGerImpr.h"

#include <QList>

namespace {

// A layout the program knows by key. Imprime stays empty until RegistrarLayoutRascunho fills it;
// choosing the layout before that raises an exception that names Rotina.
struct TLayoutRascunhoRegistrado
{
    QString Chave;
    QString Rotina;
    TImprimeRascunho Imprime;
};

// The list is built on the first call, so registration works whatever the order in which static
// objects are initialized. It is returned by reference because registration changes its entries in
// place.
QList<TLayoutRascunhoRegistrado> &LayoutsRascunho()
{
    // The keys in the order they are compared.
    static QList<TLayoutRascunhoRegistrado> layouts = {
        {QStringLiteral("lay0001"), QStringLiteral("ImprimeRascunhoLay0001"), {}},
        {QStringLiteral("lay0002"), QStringLiteral("ImprimeRascunhoLay0002"), {}},
        {QStringLiteral("LAY_RASCUNHO_MERIDALE"), QStringLiteral("ImprimeRascunhoMeridale"), {}},
        {QStringLiteral("LAY_RASCUNHO_CARVU"), QStringLiteral("ImprimeRascunhoCarvu"), {}},
        {QStringLiteral("LAY_RASCUNHO_KALPERIS"), QStringLiteral("ImprimeRascunhoKalperis"), {}},
        {QStringLiteral("lay0003"), QStringLiteral("ImprimeRascunhoLay0003"), {}},
        {QStringLiteral("LAY_RASCUNHO_VIRONEZA"), QStringLiteral("ImprimeRascunhoVironeza"), {}},
        {QStringLiteral("LAY_RASCUNHO_TESMORAL"), QStringLiteral("ImprimeRascunhoTesmoral"), {}},
    };
    return layouts;
}

// The client: a client's delivery address, or the party's own address for a party that is no
// client (locality 0); the locality joined.
const char *const SqlCliente =
    "select t.*, coalesce(l.loccod, 0) as loccod, coalesce(l.locdes, '') as locdes from ("
    "select p.parcod as cliparcod, p.pardes, p.parcnpjcpf, p.parierg, p.parfan, c.cliruaent, "
    "c.clibaient, c.clinroent, c.clicepent, c.clifoneent, m.mundes, m.munufsigla, "
    "coalesce(c.cliloccod, 0) as cliloccod, c.clirespabas, c.clirespabasfunparcod "
    "from par p join cli c on c.cliparcod = p.parcod left join mun m on m.muncod = "
    "c.climuncodent where p.parcod = :0 "
    "union all "
    "select p.parcod, p.pardes, p.parcnpjcpf, p.parierg, p.parfan, p.parrua, p.parbai, "
    "p.parnro, p.parcep, p.parfone, m.mundes, m.munufsigla, 0, null, null "
    "from par p left join mun m on m.muncod = p.parmuncod where p.parcod = :0 and not exists "
    "(select 1 from cli where cliparcod = p.parcod)) t left join loc l on l.loccod = "
    "t.cliloccod";

// The receivable instalments of the invoice, with its payment plan's description.
const char *const SqlParcelas =
    "select cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, coalesce((select plpgdes "
    "from nf join plpg on plpgcod = nfplpgcod where nfnum = cprdocnum and nfserie = "
    "cprdocserie and nfparcod = cprparcod and nfempparcod = cprempparcod and nfcod > 0 limit 1), "
    "'') as plpgdes from cpr join cprpg on "
    "cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod where cprtipo = 'CRC' and "
    "coalesce(cprpgsta, '') <> 'D' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 "
    "and cprempparcod = :3 order by cprpgcprcod, cprpgcod";

// Counts the items without joining the products. The result decides the page breaks and is printed
// in the totals.
const char *const SqlQtdeItens =
    "Select count(*) from nfi where nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and "
    "nfinfempparcod=:3 and nfinfcod > 0";

// The first order of the invoice with its seller, and its guarantor; 0 and empty texts when
// there is none.
const char *const SqlPedido =
    "select coalesce(o.pvrcaparcod, 0) as pvrcaparcod, coalesce(o.pardes, '') as pardes, "
    "coalesce(o.pvcod, 0) as pvcod, coalesce(o.pvavalparcod, 0) as pvavalparcod, "
    "coalesce(a.pardes, '') as avalpardes, coalesce(a.parcnpjcpf, '') as avalparcnpjcpf "
    "from (select 1) u left join (select pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod, "
    "pvavalparcod from pv join nf on nfpvcod = pvcod and nfempparcod = pvempparcod join par on "
    "pvrcaparcod = parcod where nfnum = :0 and nfserie = :1 and nfparcod = :2 and "
    "nfempparcod = :3 and nfcod > 0 group by pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod, "
    "pvavalparcod order by pvcod limit 1) o on true left join par a on a.parcod = "
    "o.pvavalparcod";

// The first order of the invoice's items with its seller, and the guarantor of an order of the
// invoice.
const char *const SqlPedidoItens =
    "select coalesce(o.pvrcaparcod, 0) as pvrcaparcod, coalesce(o.pardes, '') as pardes, "
    "coalesce(o.pvcod, 0) as pvcod, coalesce(a.pvavalparcod, 0) as pvavalparcod, "
    "coalesce(a.pardes, '') as avalpardes, coalesce(a.parcnpjcpf, '') as avalparcnpjcpf "
    "from (select 1) u left join (select pvparcod as pvrcaparcod, pardes, pvcodrem, parcel, "
    "pvcod from pv join nfi on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
    "nfinfempparcod = :3 and nfinfcod > 0 and pvcod = nfippcod and pvempparcod = "
    "nfinfempparcod join par on pvparcod = parcod group by pvparcod, pardes, pvcodrem, parcel, "
    "pvcod order by pvcod limit 1) o on true left join (select pvavalparcod, pardes, parcnpjcpf "
    "from nfi join pv on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
    "nfinfempparcod = :3 and nfinfcod > 0 and nfippcod = pvcod and nfinfempparcod = pvempparcod "
    "join par on pvavalparcod = parcod order by pvcod limit 1) a on true";

// Takes the observation from the order of the first item in printing order (prodes, then nfiseq).
// The outer select returns one row even when nothing matches, so the field can be read without
// testing for the end.
const char *const SqlObservacaoItens =
    "select coalesce((select pvobs from nfi join pro on procod = nfiprocod join pv on pvcod = "
    "nfippcod and pvempparcod = nfinfempparcod where nfinfnum = :0 and nfinfserie = :1 and "
    "nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq limit 1), "
    "'') as pvobsnf";

} // namespace

TRascunhoLayout::TRascunhoLayout(TQuadroRascunho quadro) : quadro_(std::move(quadro)) {}

// Defined here because destroying the unique_ptr members needs complete types, and this is where
// TQuery's header is included.
TRascunhoLayout::~TRascunhoLayout() = default;

std::unique_ptr<TQuery> TRascunhoLayout::Consulta(const QString &sql,
                                                  const Variant &parametros) const
{
    return AbreConsultaSQL(sql, parametros);
}

// The key of the selection's current row. Its order is the contract with every query that takes :0
// to :3 as number, series, party and company; a layout's own queries must number their parameters
// the same way.
Variant TRascunhoLayout::ChaveNota() const
{
    return VarArrayOf({selecao_->FieldByName(QStringLiteral("nfnum")).AsInteger(),
                       selecao_->FieldByName(QStringLiteral("nfserie")).AsString(),
                       selecao_->FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                       selecao_->FieldByName(QStringLiteral("nfempparcod")).AsInteger()});
}

QString TRascunhoLayout::Regra(QChar caractere) const
{
    return RepeteCaractere(caractere, quadro_.LarguraRegra);
}

// Creates and starts an output with the engine already bound to it. The caller owns the result and
// must finish it, while saida_ and motor_ merely refer to it.
std::unique_ptr<TImpressaoMatricial> TRascunhoLayout::AbreSaida(const QString &porta,
                                                                TModoRascunho modo)
{
    auto saida = std::make_unique<TImpressaoMatricial>(porta, arquivo_);
    PreparaMotor(*saida);
    motor_->PreparaSaida();
    // Set after PreparaSaida, so that nothing prepared there replaces it, and before Iniciar,
    // which starts the output. Only the drafts take the frame's control.
    if (modo == TModoRascunho::Rascunho && quadro_.ControleRascunho)
        saida->ControleInicial = *quadro_.ControleRascunho;
    saida->Iniciar();
    return saida;
}

// Builds a new engine for this output and binds what holds for the whole run; the datasets of each
// invoice are bound later by CarregaDadosRascunho. The conditions are functions reading the
// members when they are asked, so they follow the current mode and invoice without being defined
// again.
void TRascunhoLayout::PreparaMotor(TImpressaoMatricial &saida)
{
    saida_ = &saida;
    motor_ = std::make_unique<TMotorLayout>(quadro_.Descricao, saida);
    TMotorLayout &m = *motor_;
    m.DefineConjunto(QStringLiteral("nf"), selecao_.get());
    m.DefineValor(QStringLiteral("hora"), hora_);
    m.DefineCondicao(QStringLiteral("autorizacao"),
                     [this] { return modo_ == TModoRascunho::Autorizacao; });
    m.DefineCondicao(QStringLiteral("rascunho"),
                     [this] { return modo_ == TModoRascunho::Rascunho; });
    m.DefineCondicao(QStringLiteral("abastecimento"), [this] { return abastecimento_; });
    // A name made only of blanks counts as no walk-in client. The function is captured by value in
    // "cadastrado" because this local is gone by the time the conditions are evaluated.
    const auto avulso = [this] {
        return !selecao_->FieldByName(QStringLiteral("pvnomecliente"))
                    .AsString()
                    .trimmed()
                    .isEmpty();
    };
    m.DefineCondicao(QStringLiteral("avulso"), avulso);
    m.DefineCondicao(QStringLiteral("cadastrado"), [avulso] { return !avulso(); });
    // pedido_ is still null when this is defined for the first output, so the condition may be
    // evaluated only after CarregaDadosRascunho has opened the order.
    m.DefineCondicao(QStringLiteral("avalista"), [this] {
        return pedido_->FieldByName(QStringLiteral("pvavalparcod")).AsInteger() != 0;
    });
    m.DefineCondicao(QStringLiteral("observacao"), [this] { return !linhasObservacao_.isEmpty(); });
}

// Runs the drafts and then, if asked, the authorization copies, over one opened selection. The
// copies can go to a printer, into the drafts' text file or into a text file of their own, and
// most of the branching below decides which output is still open.
void TRascunhoLayout::Executa(const QString &selecao, const Variant &parametros,
                              const QString &porta, bool mostraTotal, bool imprimeAutorizacao)
{
    selecao_ = Consulta(selecao, parametros);
    // Taken once from the server, so all the pages of a run show the same time.
    hora_ = FormatDateTime(QStringLiteral("hh:mm:ss"), DataHoraServidor());
    const int empresa = Sessao.CodigoEmpresa;
    abastecimento_ = UsaAbastecimento(empresa);
    arquivo_ = TImpressaoMatricial::ArquivoNaAreaDeTrabalho(quadro_.Descricao.Pagina.Arquivo);

    int impressos = 0;
    std::unique_ptr<TImpressaoMatricial> arquivo = AbreSaida(porta, TModoRascunho::Rascunho);
    impressos += Passe(*arquivo, TModoRascunho::Rascunho);
    // A printer job ends here, with a closing form feed unless each invoice has already ended its
    // own page. A text file stays open for the copies, so from here on a non-null arquivo means an
    // open text file.
    if (!arquivo->EmArquivo()) {
        if (!quadro_.NovaPaginaAposNota)
            arquivo->ImprimirControle(QByteArrayLiteral("\x0c"));
        arquivo->Finalizar();
        arquivo.reset();
    }

    if (imprimeAutorizacao) {
        // The company's first 'AU' entry by esilay gives the destination of the copies. If it is
        // blank, neither branch below is taken and no copies are printed.
        const QString portaAutorizacao =
            RetornaValorSQL(QStringLiteral("select esiimp from esi where esiserv = 'AU' and "
                                           "esiempparcod = :0 order by esilay limit 1"),
                            Variant(empresa))
                .AsString()
                .trimmed();
        // When the drafts' file is still open, only the engine is rebuilt: the output has already
        // been started and must not be started again.
        if (portaAutorizacao == TImpressaoMatricial::DestinoArquivo) {
            // Into the text file of the drafts, or a text file of their own when the drafts
            // went to a printer.
            if (!arquivo)
                arquivo = AbreSaida(portaAutorizacao, TModoRascunho::Autorizacao);
            else
                PreparaMotor(*arquivo);
            impressos += Passe(*arquivo, TModoRascunho::Autorizacao);
        } else if (!portaAutorizacao.isEmpty()) {
            // The drafts' text file is completed before the copies go to their printer.
            if (arquivo) {
                arquivo->Finalizar();
                arquivo.reset();
            }
            // Opening this output also moves saida_ and motor_ to it, so the pass below writes to
            // the copies' printer.
            std::unique_ptr<TImpressaoMatricial> copias =
                AbreSaida(portaAutorizacao, TModoRascunho::Autorizacao);
            impressos += Passe(*copias, TModoRascunho::Autorizacao);
            if (!quadro_.NovaPaginaAposNota)
                copias->ImprimirControle(QByteArrayLiteral("\x0c"));
            copias->Finalizar();
        }
    }
    // Reached with an open output when the run ends in a text file: drafts alone, drafts followed
    // by copies, or copies alone.
    if (arquivo)
        arquivo->Finalizar();
    // Both refer to outputs owned by locals of this call, so they are cleared and do not keep
    // pointing at them after the return.
    motor_.reset();
    saida_ = nullptr;

    // The count adds up both passes: three invoices with authorization copies give 3 + 3 = 6 in
    // the message.
    if (mostraTotal)
        MostraMensagem(impressos == 1 ? quadro_.Descricao.Pagina.MensagemUm
                                      : quadro_.Descricao.Pagina.MensagemVarios.arg(impressos),
                       MENS_INFORMACAO);
}

// Prints every invoice of the selection in one mode and returns how many. It rewinds first because
// an earlier pass leaves the selection at its end.
int TRascunhoLayout::Passe(TImpressaoMatricial &saida, TModoRascunho modo)
{
    int impressos = 0;
    selecao_->First();
    while (!selecao_->Eof()) {
        ImprimeNotaRascunho(modo);
        ++impressos;
        // Moves on before the page break so that Eof tells whether another invoice follows: the
        // ordinary break goes between invoices and not after the last. With NovaPaginaAposNota the
        // break follows the last one too, which is why Executa then sends no closing form feed.
        selecao_->Next();
        if (quadro_.NovaPaginaAposNota)
            NovaPaginaRascunho();
        else if (!selecao_->Eof())
            saida.QuebraPagina(quadro_.Descricao.Pagina.ModoQuebraDocumentos, false);
    }
    return impressos;
}

void TRascunhoLayout::ImprimeNotaRascunho(TModoRascunho modo)
{
    // Set before anything is loaded or printed, since the conditions and the choice of titles and
    // item cells read it.
    modo_ = modo;
    CarregaDadosRascunho();
    ImprimeCabecalhoRascunho();
    itens_->First();
    const int n = quadro_.ItensPorPagina;
    while (!itens_->Eof()) {
        // itensNaPagina_ is one more than the items already on the page, so a page breaks after n
        // - 1 items, except that an invoice of exactly n items stays whole. With n = 37, an
        // invoice of 37 items takes one page, while 38 items print as 36 and 2. An n of 0 turns
        // the breaks off.
        if (n > 0 && qtdeItens_ != n && itensNaPagina_ > n - 1) {
            ImprimeLinhaRascunho(RepeteCaractere(QLatin1Char('-'), quadro_.LarguraRegraQuebra > 0
                                                                       ? quadro_.LarguraRegraQuebra
                                                                       : quadro_.LarguraRegra),
                                 0);
            // The header that follows sets the line and the item counter back to 1, so it has to
            // come right after this form feed.
            saida_->ImprimirControle(QByteArrayLiteral("\x0c"));
            ImprimeCabecalhoRascunho();
        }
        ImprimeItemRascunho();
        itens_->Next();
    }
    ImprimeTotaisRascunho();
}

// Opens everything the layout may read for the selection's current invoice, binds it to the engine
// and computes the ready-made values. It must run before the header, and again for each invoice in
// each pass.
void TRascunhoLayout::CarregaDadosRascunho()
{
    const int parceiro = selecao_->FieldByName(QStringLiteral("nfparcod")).AsInteger();
    // The client is queried again only when the party changes, so consecutive invoices of one
    // party share the open dataset.
    if (!cliente_ || clienteAberto_ != parceiro) {
        cliente_ = Consulta(quadro_.SqlCliente, Variant(parceiro));
        clienteAberto_ = parceiro;
    }
    const Variant chave = ChaveNota();
    parcelas_ = Consulta(quadro_.SqlParcelas, chave);
    itens_ = Consulta(quadro_.SqlItens, chave);
    pedido_ = Consulta(quadro_.SqlPedido, chave);
    qtdeItens_ = RetornaValorSQL(quadro_.SqlQtdeItens, chave).AsInteger();
    operacao_ = Consulta(QStringLiteral("Select opnfsta,opnfdes from opnf where opnfcod=:0"),
                         selecao_->FieldByName(QStringLiteral("nfopnfcod")).AsVariant());
    // The first instalment's collection type and the invoice's payment plan.
    tipoCobranca_ = Consulta(
        QStringLiteral("select coalesce((select tcdes from tc where tccod = :0), '') as tcdes, "
                       "coalesce((select ppdes from pp where ppcod = :1), '') as ppdes"),
        VarArrayOf({parcelas_->Eof()
                        ? 0
                        : parcelas_->FieldByName(QStringLiteral("cprpgtccod")).AsInteger(),
                    selecao_->FieldByName(QStringLiteral("nfppcod")).AsInteger()}));
    // By default the observation comes from the invoice's own order. A frame with its own query
    // gets the four-part invoice key instead of these two parameters.
    observacao_ =
        quadro_.SqlObservacao.isEmpty()
            ? Consulta(
                  QStringLiteral("select coalesce((select pvobsnf from pv where pvcod = :0 and "
                                 "pvempparcod = :1), '') as pvobsnf"),
                  VarArrayOf({selecao_->FieldByName(QStringLiteral("nfpvcod")).AsInteger(),
                              selecao_->FieldByName(QStringLiteral("nfempparcod")).AsInteger()}))
            : Consulta(quadro_.SqlObservacao, chave);

    // The engine receives plain pointers, and the assignments above have already destroyed the
    // previous invoice's queries. Every dataset is therefore bound again before anything is
    // composed or printed, the reused client included, because the engine may be new.
    TMotorLayout &m = *motor_;
    m.DefineConjunto(QStringLiteral("cli"), cliente_.get());
    m.DefineConjunto(QStringLiteral("cprpg"), parcelas_.get());
    m.DefineConjunto(QStringLiteral("nfi"), itens_.get());
    m.DefineConjunto(QStringLiteral("pv"), pedido_.get());
    m.DefineConjunto(QStringLiteral("opnf"), operacao_.get());
    m.DefineConjunto(QStringLiteral("tc"), tipoCobranca_.get());
    m.DefineConjunto(QStringLiteral("obs"), observacao_.get());

    // ComporParte reads through the engine, so the text can be composed only after "obs" has been
    // bound. Several sources are joined with nothing between them.
    const TObservacaoLayout &obs = quadro_.Descricao.Observacao;
    QString texto;
    for (const TParteSegmento &fonte : obs.Fontes)
        texto += m.ComporParte(fonte);
    // The two-character break is replaced first, so it becomes one blank; starting with the line
    // feed would leave the carriage return in the text.
    if (obs.JuntarLinhas) // a line break typed in the text is a blank, whichever its bytes
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    linhasObservacao_ = QuebraTextoLinhas(texto, obs.Largura, obs.JuntarLinhas, false);
    // A maximum of 0 means no limit; otherwise the lines beyond it are dropped. The list is kept
    // because the "observacao" condition tests it and the totals print it.
    if (obs.MaximoLinhas > 0 && linhasObservacao_.size() > obs.MaximoLinhas)
        linhasObservacao_ = linhasObservacao_.mid(0, obs.MaximoLinhas);

    m.DefineValor(QStringLiteral("digito"),
                  DigitoOperacao(operacao_->FieldByName(QStringLiteral("opnfsta")).AsString()));
    m.DefineValor(QStringLiteral("cnpjcpf"),
                  FormataCPFCNPJ(cliente_->FieldByName(QStringLiteral("parcnpjcpf")).AsString()));
    m.DefineValor(QStringLiteral("cnpjcpfavulso"),
                  FormataCPFCNPJ(selecao_->FieldByName(QStringLiteral("pvecfcpf")).AsString()));
    // At least four digits: 7 items print as "0007".
    m.DefineValor(QStringLiteral("qtdeitens"), FormatFloat(QStringLiteral("0000"), qtdeItens_));

    // Worked out only when the company uses the feature, which spares the extra query for the
    // employee's name.
    m.DefineValor(QStringLiteral("respabast"),
                  abastecimento_ ? ResponsavelAbastecimento(*cliente_) : QString());

    // Code 0 means no guarantor and gives an empty text. The "avalista" condition tests the same
    // field, so text and condition agree.
    const int avalista = pedido_->FieldByName(QStringLiteral("pvavalparcod")).AsInteger();
    m.DefineValor(QStringLiteral("avalista"),
                  avalista == 0
                      ? QString()
                      : QStringLiteral("Avalista: ") +
                            pedido_->FieldByName(QStringLiteral("avalpardes")).AsString() +
                            QStringLiteral(" - ") +
                            FormataCPFCNPJ(
                                pedido_->FieldByName(QStringLiteral("avalparcnpjcpf")).AsString()) +
                            QStringLiteral("  codigo: ") + QString::number(avalista));
    // Called last, so a layout's own loading finds the standard datasets and values already bound.
    if (quadro_.AoCarregarDados)
        quadro_.AoCarregarDados(m, chave);
}

// Starts a page, either the first of an invoice or a later one after a break inside it, so the
// whole header is repeated on each page. The line and the item counter restart here.
void TRascunhoLayout::ImprimeCabecalhoRascunho()
{
    saida_->Linha = 1;
    itensNaPagina_ = 1;
    motor_->ImprimeTabela(QStringLiteral("cabecalho"));
    // The authorization copies skip the whole payment block, instalments and rules included.
    if (modo_ == TModoRascunho::Rascunho)
        ImprimeCondicaoPagamentoRascunho();
    const bool autorizacao = modo_ == TModoRascunho::Autorizacao;
    // One blank line (or none), the column titles, then a line holding one blank.
    ImprimeLinhaRascunho(motor_->JuntaSegmentos(autorizacao ? quadro_.Descricao.TitulosAutorizacao
                                                            : quadro_.Descricao.TitulosRascunho),
                         quadro_.BrancoAntesTitulos ? saida_->Linha + 1 : 0);
    ImprimeLinhaRascunho(QStringLiteral(" "), 0);
}

void TRascunhoLayout::ImprimeCondicaoPagamentoRascunho()
{
    // The loop below leaves the instalments at their end and the header may print again for the
    // next page, so they are rewound here. It also comes before the table because a layout may
    // print a field of the first instalment in it.
    parcelas_->First();
    motor_->ImprimeTabela(QStringLiteral("pagamento"));
    ImprimeLinhaRascunho(Regra(QLatin1Char('=')), 0);
    // Without instalments a single rule closes the block; the second one is printed only below the
    // cells.
    if (parcelas_->Eof())
        return;
    QString linha;
    int celulas = 0;
    while (!parcelas_->Eof()) {
        FormataParcelaRascunho(linha, celulas);
        parcelas_->Next();
    }
    // Prints the cells left over from the last full row. With three cells a row, 7 instalments
    // print two rows in the loop and one cell here; with 6, the text is empty at this point.
    ImprimeLinhaRascunho(linha, 0);
    ImprimeLinhaRascunho(Regra(QLatin1Char('=')), 0);
}

// Adds the current instalment to the row being built. Text and counter belong to the caller so
// that they last between calls, and both are reset when the row is full and has been printed.
void TRascunhoLayout::FormataParcelaRascunho(QString &linha, int &celulas)
{
    const TCelulaParcela &celula = quadro_.Descricao.Parcela;
    if (celulas > 0)
        linha += celula.Separador;
    linha += motor_->JuntaSegmentos(celula.Partes);
    if (++celulas == celula.CelulasPorLinha) {
        ImprimeLinhaRascunho(linha, 0);
        linha.clear();
        celulas = 0;
    }
}

void TRascunhoLayout::ImprimeItemRascunho()
{
    ImprimeLinhaRascunho(motor_->JuntaSegmentos(modo_ == TModoRascunho::Autorizacao
                                                    ? quadro_.Descricao.ItemAutorizacao
                                                    : quadro_.Descricao.ItemRascunho),
                         0);
    // Keeps the counter one ahead of the items printed, which the page break test relies on.
    ++itensNaPagina_;
}

// Called after the item loop, so totals and observation appear only on the last page of the
// invoice.
void TRascunhoLayout::ImprimeTotaisRascunho()
{
    motor_->ImprimeTabela(QStringLiteral("totais"));
    ImprimeObservacaoRascunho();
}

void TRascunhoLayout::ImprimeObservacaoRascunho()
{
    motor_->ImprimeTabela(QStringLiteral("observacao"));
    for (const QString &linha : linhasObservacao_)
        ImprimeLinhaRascunho(linha, 0);
}

// A target of 0 prints on the next line, while a line number moves down to that line first; the
// header uses this to leave a blank line before the titles.
void TRascunhoLayout::ImprimeLinhaRascunho(const QString &texto, int alvo)
{
    motor_->ImprimeTexto(texto, alvo);
}

void TRascunhoLayout::NovaPaginaRascunho()
{
    saida_->QuebraPagina(quadro_.Descricao.Pagina.ModoQuebra, true);
}

// Exact comparisons: "GC" gives 1, "C" gives 2 and "G" gives 3. Any other status gives an empty
// text, not an error.
QString DigitoOperacao(const QString &status)
{
    if (status == QLatin1String("GC"))
        return QStringLiteral("1");
    if (status == QLatin1String("C"))
        return QStringLiteral("2");
    if (status == QLatin1String("G"))
        return QStringLiteral("3");
    return QString();
}

// Only the exact value "S" turns the feature on for the company.
bool UsaAbastecimento(int empresa)
{
    return RetornaValorSQL(QStringLiteral("select conf_usa_abastecimento from conf where "
                                          "confempparcod = :0"),
                           Variant(empresa))
               .AsString() == QLatin1String("S");
}

// The employee arrives as a function so that its query runs only for a code other than 0 and 1.
QString ResponsavelAbastecimento(int codigo, const QString &rotulo, const QString &cliente,
                                 const QString &entregador,
                                 const std::function<QString()> &funcionario)
{
    if (codigo == 0)
        return rotulo + cliente;
    if (codigo == 1)
        return rotulo + entregador;
    return rotulo + funcionario();
}

// With code 2 and employee 15 the line reads "RESP. ABAST.: 15 - " and the name from par; with
// code 0 it reads "RESP. ABAST.: CLIENTE ".
QString ResponsavelAbastecimento(TDataSet &cliente)
{
    const int funcionario = cliente.FieldByName(QStringLiteral("clirespabasfunparcod")).AsInteger();
    return ResponsavelAbastecimento(
        cliente.FieldByName(QStringLiteral("clirespabas")).AsInteger(),
        QStringLiteral("RESP. ABAST.: "), QStringLiteral("CLIENTE "), QStringLiteral("ENTREGADOR "),
        [funcionario] {
            return QString::number(funcionario) + QStringLiteral(" - ") +
                   RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                   Variant(funcionario))
                       .AsString();
        });
}

// Fills in what the layouts have in common. The item query is not set here, so each layout must
// assign its own; SqlObservacao may stay empty, which selects the default query in
// CarregaDadosRascunho.
TQuadroRascunho QuadroRascunho(TDescricaoLayout descricao, int itensPorPagina, int larguraRegra)
{
    TQuadroRascunho q;
    q.Descricao = std::move(descricao);
    q.ItensPorPagina = itensPorPagina;
    q.LarguraRegra = larguraRegra;
    q.SqlCliente = QString::fromLatin1(SqlCliente);
    q.SqlParcelas = QString::fromLatin1(SqlParcelas);
    q.SqlQtdeItens = QString::fromLatin1(SqlQtdeItens);
    q.SqlPedido = QString::fromLatin1(SqlPedido);
    return q;
}

// Gives the layouts in other source files a copy of a query that is private to this one.
QString SqlPedidoItensRascunho()
{
    return QString::fromLatin1(SqlPedidoItens);
}

QString SqlObservacaoItensRascunho()
{
    return QString::fromLatin1(SqlObservacaoItens);
}

// The conditions are added as SQL text after "where 1 = 1", so they must begin with "and" or be
// empty, and they can name only columns of the inner select. Parameter :0 is the company. The
// result has no ordering or terminator, so callers can append their own ending.
QString MontaSQLRascunho(const QString &condicoes)
{
    // The invoice's twin columns under both names, so that every draft layout finds what it
    // reads whichever set it was written for.
    const QStringList linhas = {
        QStringLiteral("select *"),
        QStringLiteral("from ("),
        QStringLiteral("Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,"
                       "nfopnfcod,nfdtemi,nfdemi,nfdtsai,nfdsai,nfbcicms,nfvlicms,nfbcicmsst,"
                       "nfvlicmsst,nfvlpro,nfvp,nfvlfrete,nfvf,nfvlseguro,nfvloutrasdesp,"
                       "nfvlipi,nfvl,nfvc,nfpesoliq,nfpesol,nfpesobruto,nfpesob,nfsta,nfcarcod,"
                       "nfpvcarcod,nfplpgcod,nfppcod,nfvol,nfpvcod,nfcod,nfrcaparcod,"),
        QStringLiteral("nfcarcod as P_CARCOD,nfcod as P_NFCOD,nfpvcod as P_PVCOD,"),
        QStringLiteral("case when opnfsta in ('GC','C') then 2 else 1 end as P_STA ,"
                       "pvnomecliente,pvecfcpf"),
        QStringLiteral("From nf"),
        QStringLiteral("join opnf on "),
        QStringLiteral("opnfcod = nfopnfcod and"),
        QStringLiteral("nfsta <> 'EX' and"),
        QStringLiteral("nfcod > 0 and"),
        QStringLiteral("nfempparcod = :0"),
        QStringLiteral("left join pv on pvcod = nfpvcod "),
        QStringLiteral("and pvempparcod = nfempparcod "),
        QStringLiteral(") as t"),
        QStringLiteral("where 1 = 1"),
        condicoes,
    };
    return linhas.join(QStringLiteral("\r\n"));
}

// The interactive entry: the user picks the printer, and giving up ends the call without a
// message. It prints drafts only, with the closing count.
void ImprimeRascunhoLayout(const QString &chave, const QString &condicoes)
{
    TImpressoraEscolhida escolha;
    if (!EscolheImpressora(escolha))
        return;
    const QString porta = escolha.Porta;
    TAguardeEscopo aguarde(1);
    QString selecao = MontaSQLRascunho(condicoes);
    const Variant parametros = VarArrayOf({Sessao.CodigoEmpresa});
    // Tested before the order clause is added, since the limit must come last in the statement.
    if (!ExisteRegistroSQL(selecao + QStringLiteral(" Limit 1;"), parametros)) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    // Within a load, the invoices of one party come together, which lets the engine reuse the open
    // client.
    selecao += QStringLiteral(" Order by nfcarcod,nfparcod,nfnum ");
    for (const TLayoutRascunhoRegistrado &layout : LayoutsRascunho()) {
        if (layout.Chave != chave)
            continue;
        // A known key with no registered function raises an exception, while a key missing from
        // the list ends in the warning below.
        if (!layout.Imprime)
            throw Exception(QStringLiteral("Função ainda não disponível: ") + layout.Rotina);
        layout.Imprime(selecao, porta, true, false, parametros);
        return;
    }
    MostraMensagem(QStringLiteral("Layout: ") + chave +
                       QStringLiteral(" não configurado no sistema."),
                   MENS_ADVERTENCIA);
}

// The entry for callers that already have a selection and a port. The layout comes from the
// company's configured number and not from a key.
void ImprimeRascunhoNF(const QString &selecao, const QString &porta, bool mostraTotal,
                       bool imprimeAutorizacao, bool /*quinto*/, const Variant &parametros)
{
    // conflayrascunho 1 ... 7; "lay0002" has no number.
    static const char *const chaves[] = {
        "lay0001", "LAY_RASCUNHO_MERIDALE", "LAY_RASCUNHO_CARVU",   "LAY_RASCUNHO_KALPERIS",
        "lay0003", "LAY_RASCUNHO_VIRONEZA", "LAY_RASCUNHO_TESMORAL"};
    const int numero = RetornaValorSQL(QStringLiteral("select conflayrascunho from conf where "
                                                      "confempparcod=:0"),
                                       Variant(Sessao.CodigoEmpresa))
                           .AsInteger();
    // A number outside 1 to 7 prints nothing and shows no message. Within the range, number 5
    // reads chaves[4], "lay0003".
    if (numero < 1 || numero > 7)
        return;
    const QString chave = QString::fromLatin1(chaves[numero - 1]);
    // Each of the seven keys has an entry in the registry, so the loop ends either in the
    // exception or in a print.
    for (const TLayoutRascunhoRegistrado &layout : LayoutsRascunho()) {
        if (layout.Chave != chave)
            continue;
        if (!layout.Imprime)
            throw Exception(QStringLiteral("Função ainda não disponível: ") + layout.Rotina);
        // TESMORAL prints no authorization copies.
        layout.Imprime(selecao, porta, mostraTotal, imprimeAutorizacao && numero != 7, parametros);
        return;
    }
}

// Attaches a print function to an existing entry; registering again replaces the earlier function.
// An unlisted key raises an exception, so a new layout first needs its entry in LayoutsRascunho,
// and a place in chaves if it is to be chosen by number.
void RegistrarLayoutRascunho(const QString &chave, TImprimeRascunho imprime)
{
    for (TLayoutRascunhoRegistrado &layout : LayoutsRascunho())
        if (layout.Chave == chave) {
            layout.Imprime = std::move(imprime);
            return;
        }
    throw Exception(QStringLiteral("Layout de rascunho desconhecido: ") + chave);
}
