/*
 * Prints a summary for each loading, first over its 'GC'/'C' operations and then over its 'G'
 * ones. The entry points ask for a printer, turn a period into loading codes and run one
 * TRelatorioFaturamentoDiario, which opens both selections before writing anything. Its loop
 * relies on sorted rows: a new loading prints headings, an invoice just adds to the totals, and a
 * loading's last row prints them and ends the page. Headings and totals take the loading from
 * carregamento_, not from the cursor, which has already moved on when the totals are written.
 */
#include "printing/manifest/RelatorioFaturamentoDiario.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manifest/SelecoesRomaneio.h"
#include "sales/ParecerDesconto.h"

#include <memory>

namespace {

constexpr int LarguraRelatorio = 137;
// Both fragments are pasted into the ON clause of a join, right after another condition and before
// the next join, so they need the leading "and" and the blanks at both ends.
const QString OperacoesGC = QStringLiteral(" and opnfsta in ('GC','C') ");
const QString OperacoesG = QStringLiteral(" and opnfsta = 'G' ");

QString Alinha(const QString &texto, int largura, char alinhamento, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char(alinhamento), cortar);
}

// One run of the report: both selections, one summary per loading of each.
class TRelatorioFaturamentoDiario
{
public:
    TRelatorioFaturamentoDiario(bool layout1, std::vector<int> carregamentos, QString impressora)
        : layout1_(layout1)
        , carregamentos_(std::move(carregamentos))
        , impressora_(std::move(impressora))
    {
    }

    void Executa();

private:
    std::unique_ptr<TQuery> AbreNotasRomaneio(const QString &operacoes) const;
    void PercorreNotasRomaneio(TQuery &notas, const QString &operacoes);
    void TrataQuebraRomaneio();
    void ImprimeNotaRomaneio();
    void ContaFaturasNota();
    void FinalizaLinhaRomaneio(int carregamento);
    void ImprimeCabecalhoRomaneio();
    void ImprimeCabecalhoCarregamento();
    void ImprimeTotaisCarregamento();
    void ImprimeLinhaRomaneio(const QString &texto);
    void ImprimeObservacoesPedidos();

    // True when the output goes to a printer; double-width control codes are written just then, so
    // the text file stays free of them.
    bool Impressora() const { return !saida_->EmArquivo(); }
    int Inteiro(const char *nome) const
    {
        return notas_->FieldByName(QString::fromLatin1(nome)).AsInteger();
    }

    // Chooses the control string, the lines per page, where the driver's name comes from, whether
    // instalments are counted per invoice and the shape of the totals.
    bool layout1_;
    std::vector<int> carregamentos_;
    QString impressora_;
    QDateTime agora_;
    std::unique_ptr<TImpressaoMatricial> saida_;
    // Borrowed: the selection being walked, owned by Executa, which keeps both open until the
    // output is finished.
    TQuery *notas_ = nullptr;
    QString operacoes_;

    int pagina_ = 0;
    int linha_ = 0;
    // The keys of the last row handled, against which TrataQuebraRomaneio recognises a new
    // loading, locality or delivery.
    int carregamento_ = 0;
    int localidade_ = 0;
    int cliente_ = 0;
    // From here down, totals of the current loading; FinalizaLinhaRomaneio clears them once they
    // are printed.
    int notasFiscais_ = 0;
    int boletos_ = 0;
    int duplicatas_ = 0;
    int localidades_ = 0;
    int entregas_ = 0;
    double valor_ = 0;
};

// The loading codes travel as a single array parameter, so the SQL text is the same for one
// loading or for hundreds. The order by loading, locality and client is what the break tests count
// on, and with select distinct each ordering column must also stay in the select list.
std::unique_ptr<TQuery>
TRelatorioFaturamentoDiario::AbreNotasRomaneio(const QString &operacoes) const
{
    // One row per invoice (both layouts print only the loading's totals; a row per order of
    // an invoice would count it twice).
    return AbreConsultaSQL(
        QStringLiteral("select distinct nfnum, nfserie, nfparcod, nfempparcod, nfopnfcod, nfvc, "
                       "nfpvcarcod, cliloccod, opnfdes, pardes, parfan, clicontato, clicontent, "
                       "clicontcob from nf join opnf on nfpvcarcod = any (cast(:0 as "
                       "integer[])) and nfempparcod = :1 and coalesce(nfsta, '') <> 'EX' and "
                       "nfopnfcod = opnfcod ") +
            operacoes +
            QStringLiteral("join cli on nfparcod = cliparcod join par on nfparcod = parcod "
                           "order by nfpvcarcod, cliloccod, nfparcod, nfnum, nfserie"),
        VarArrayOf({ListaInteirosSQL(carregamentos_), Sessao.CodigoEmpresa}));
}

void TRelatorioFaturamentoDiario::Executa()
{
    agora_ = DataHoraServidor();
    // Both selections are opened before the output exists, so a period without invoices ends in a
    // message and leaves no empty page or file.
    const auto primeira = AbreNotasRomaneio(OperacoesGC);
    const auto segunda = AbreNotasRomaneio(OperacoesG);
    if (primeira->IsEmpty() && segunda->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    // The control strings below contain a zero byte, which QByteArrayLiteral keeps; a QByteArray
    // built from a plain char pointer would end there, after two bytes.
    saida_ = std::make_unique<TImpressaoMatricial>(
        impressora_, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Romaneio.txt")));
    // draft, 10 cpi, condensed, 1/6" lines (layout 1: no skip over perforation), 66/360"
    saida_->ControleInicial =
        layout1_ ? QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42")
                 : QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x2b\x42");
    saida_->Iniciar();
    PercorreNotasRomaneio(*primeira, OperacoesGC);
    // The asterisks announce the 'G' section in the default layout, even when the first selection
    // had no rows.
    if (!segunda->IsEmpty() && !layout1_) {
        saida_->ImprimirLinha(QStringLiteral(" "));
        saida_->ImprimirLinha(RepeteCaractere('*', LarguraRelatorio));
    }
    // An empty selection prints nothing: headings, totals and page ends all come from inside its
    // row loop.
    PercorreNotasRomaneio(*segunda, OperacoesG);
    saida_->Finalizar();
}

void TRelatorioFaturamentoDiario::PercorreNotasRomaneio(TQuery &notas, const QString &operacoes)
{
    notas_ = &notas;
    operacoes_ = operacoes;
    // Forces headings on the first row. Without it, a first selection ending on loading 152 and a
    // second one starting on 152 would run together with no heading between them.
    carregamento_ = 0;
    for (notas.First(); !notas.Eof();) {
        TrataQuebraRomaneio();
        ImprimeNotaRomaneio();
        // Kept before Next, because the row's own loading can no longer be read once the cursor
        // has moved.
        const int carregamento = carregamento_;
        notas.Next();
        FinalizaLinhaRomaneio(carregamento);
    }
}

// Counts runs of consecutive rows, so it needs the query's order. Rows of one loading with
// locality/client 10/7, 10/7, 10/8 and 12/8 give two localities and three deliveries: client 8
// counts again in locality 12. The comparisons must come before the stored keys are overwritten.
void TRelatorioFaturamentoDiario::TrataQuebraRomaneio()
{
    // Localities and deliveries are counted per loading: a loading's first row counts its own.
    const int carregamento = Inteiro("nfpvcarcod");
    const bool novo = carregamento != carregamento_;
    if (novo || Inteiro("cliloccod") != localidade_)
        ++localidades_;
    if (novo || Inteiro("nfparcod") != cliente_ || Inteiro("cliloccod") != localidade_)
        ++entregas_;
    localidade_ = Inteiro("cliloccod");
    cliente_ = Inteiro("nfparcod");
    if (novo) {
        carregamento_ = carregamento;
        // Pages are numbered per loading: the heading raises this to 1 before printing it.
        pagina_ = 0;
        ImprimeCabecalhoRomaneio();
        ImprimeCabecalhoCarregamento();
    }
}

// Prints nothing; the invoice shows up just in the loading's totals. The instalment count costs
// one query per invoice, so it is made for layout 1 alone, the one that prints it.
void TRelatorioFaturamentoDiario::ImprimeNotaRomaneio()
{
    ++notasFiscais_;
    valor_ += notas_->FieldByName(QStringLiteral("nfvc")).AsFloat();
    if (layout1_)
        ContaFaturasNota();
}

void TRelatorioFaturamentoDiario::ContaFaturasNota()
{
    // Finds the invoice's receivable titles by number, series, client and company, one row per
    // instalment, leaving out those with status 'D'. An invoice with three 'BO' instalments
    // therefore adds three to boletos_; a document type other than 'BO' and 'DP' adds to neither
    // counter.
    const auto faturas = AbreConsultaSQL(
        QStringLiteral("Select cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, tctdoc From cprpg join "
                       "cpr on cprtipo = 'CRC' and cprdocnum = :0 and cprdocserie = :1 and "
                       "cprparcod = :2 and cprempparcod = :3 and cprpgcprcod = cprcod and "
                       "cprpgcprempparcod = cprempparcod join tc on cprpgtccod = tccod where "
                       "coalesce(cprpgsta, '') <> 'D'"),
        VarArrayOf({Inteiro("nfnum"), notas_->FieldByName(QStringLiteral("nfserie")).AsString(),
                    Inteiro("nfparcod"), Inteiro("nfempparcod")}));
    for (faturas->First(); !faturas->Eof(); faturas->Next()) {
        const QString documento = faturas->FieldByName(QStringLiteral("tctdoc")).AsString();
        if (documento == QLatin1String("BO"))
            ++boletos_;
        else if (documento == QLatin1String("DP"))
            ++duplicatas_;
    }
}

void TRelatorioFaturamentoDiario::FinalizaLinhaRomaneio(int carregamento)
{
    // The end test has to come first: past the last row there is no next loading to read, and the
    // last loading must still get its totals.
    if (!notas_->Eof() && Inteiro("nfpvcarcod") == carregamento)
        return;
    ImprimeTotaisCarregamento();
    saida_->NovaPagina();
    // Cleared after printing and not at the next heading, because TrataQuebraRomaneio counts a
    // loading's first locality and delivery before it prints the headings.
    notasFiscais_ = boletos_ = duplicatas_ = localidades_ = entregas_ = 0;
    valor_ = 0;
}

void TRelatorioFaturamentoDiario::ImprimeCabecalhoRomaneio()
{
    ++pagina_;
    linha_ = 0;
    for (const QString &l : CabecalhoPaginaRomaneio(
             Impressora(), QStringLiteral("Relatorio de faturamento diario"), pagina_, agora_))
        saida_->ImprimirLinha(l);
    // The page heading counts as four lines and the loading heading as three, so the text of a
    // page starts with linha_ at 7.
    linha_ += 4;
}

void TRelatorioFaturamentoDiario::ImprimeCabecalhoCarregamento()
{
    const Variant parametros = VarArrayOf({carregamento_, Sessao.CodigoEmpresa});
    // The invoicing's own history row, the latest when the loading was invoiced again.
    const QDateTime faturamento =
        RetornaValorSQL(QStringLiteral("select carsdhi from cars where carscarcod = :0 and "
                                       "carscarempparcod = :1 and carscarsta = 'FT' order by "
                                       "carsdhi desc limit 1"),
                        parametros)
            .AsDateTime();
    // ESC/P codes that switch double width on and off. Layout 1 switches it off after the driver
    // line, the default layout at the end of the first line.
    const QString so = Impressora() ? QStringLiteral("\x0e") : QString();
    const QString dc4 = Impressora() ? QStringLiteral("\x14") : QString();
    const QString primeira = Alinha(so + QStringLiteral("CARREGAMENTO : ") +
                                        FormatFloat(QStringLiteral("0000000"), carregamento_),
                                    28, 'e') +
                             QStringLiteral("DATA DO FATURAMENTO: ") +
                             FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), faturamento);
    if (layout1_) {
        // Layout 1 takes the driver from the loading itself. The columns are code, then name, the
        // reverse of the query in the other branch, so the indexes differ too.
        const Variant motorista = RetornaValorSQL(
            QStringLiteral("Select parcod, pardes from par join car on carcod = :0 and "
                           "carempparcod = :1 and carparcod = parcod"),
            parametros);
        saida_->ImprimirLinha(primeira);
        saida_->ImprimirLinha(QStringLiteral("MOTORISTA : ") +
                              FormatFloat(QStringLiteral("000000"), motorista[0].AsInteger()) +
                              QStringLiteral(" - ") + motorista[1].AsString() + dc4);
    } else {
        // The default layout reads driver and carrier from the loading's invoices: the
        // lowest-numbered one whose column matches a registered partner decides. The column name
        // is joined into the SQL, so pass nothing but fixed names, as the two calls below do.
        const auto parceiro = [&parametros](const char *coluna) {
            return RetornaValorSQL(QStringLiteral("select pardes, parcod from par join nf on "
                                                  "parcod = ") +
                                       QString::fromLatin1(coluna) +
                                       QStringLiteral(" and nfpvcarcod = :0 and nfempparcod = "
                                                      ":1 order by nfnum limit 1"),
                                   parametros);
        };
        const Variant motorista = parceiro("nfmotcod");
        const Variant transportadora = parceiro("nftranspcod");
        saida_->ImprimirLinha(primeira + dc4);
        saida_->ImprimirLinha(Alinha(QStringLiteral("MOTORISTA : ") +
                                         QString::number(motorista[1].AsInteger()) +
                                         QStringLiteral(" - ") + motorista[0].AsString(),
                                     56, 'e', true));
        saida_->ImprimirLinha(Alinha(QStringLiteral("TRANSPORTADORA: ") +
                                         QString::number(transportadora[1].AsInteger()) +
                                         QStringLiteral(" - ") + transportadora[0].AsString(),
                                     100, 'e', true));
    }
    if (layout1_)
        saida_->ImprimirLinha(RepeteCaractere('-', LarguraRelatorio));
    // Three lines in both layouts: layout 1 prints a rule where the default one prints the
    // carrier.
    linha_ += 3;
}

void TRelatorioFaturamentoDiario::ImprimeLinhaRomaneio(const QString &texto)
{
    // A page takes lines until linha_ reaches 55 or 61. Starting at 7 after the headings, that is
    // 48 lines in layout 1 and 54 in the default one. The headings write straight to saida_, so
    // they can't come back into this test.
    if (linha_ + 1 > (layout1_ ? 55 : 61)) {
        saida_->NovaPagina();
        ImprimeCabecalhoRomaneio();
        ImprimeCabecalhoCarregamento();
    }
    saida_->ImprimirLinha(texto);
    ++linha_;
}

void TRelatorioFaturamentoDiario::ImprimeTotaisCarregamento()
{
    // The cursor is already on the next loading or past the end, so the loading must come from
    // carregamento_.
    const Variant parametros = VarArrayOf({carregamento_, Sessao.CodigoEmpresa});
    // Layout 1 sums the loading's instalments of every operation, the default layout those of
    // the selection's operations.
    const QString operacoes = layout1_ ? QString() : operacoes_;
    const auto tipos = AbreConsultaSQL(SqlCobrancasCarregamento(operacoes), parametros);
    // Unlike the instalments, the weight keeps to the selection's operations in both layouts.
    const double peso = RetornaValorSQL(SqlPesoBrutoCarregamento(operacoes_), parametros).AsFloat();
    // Reads the current row of tipos, so it has a meaning just inside the loops over that query.
    const auto valor = [&tipos] {
        return FormatFloat(QStringLiteral("#,#0.00"),
                           tipos->FieldByName(QStringLiteral("cprpgv")).AsFloat());
    };
    const QString decimal = QStringLiteral("#,##0.00");
    ImprimeLinhaRomaneio(RepeteCaractere('=', LarguraRelatorio));
    ImprimeLinhaRomaneio(Alinha(QStringLiteral("TOTAL GERAL :"), 30, 'e') +
                         Alinha(FormatFloat(decimal, valor_), 20, 'd'));
    ImprimeLinhaRomaneio(QStringLiteral(" "));
    if (layout1_) {
        // The widths 9, 15 and 26 add up to 50, as do the 30 and 20 of the other lines, so the
        // values end in the same column.
        for (tipos->First(); !tipos->Eof(); tipos->Next())
            ImprimeLinhaRomaneio(
                Alinha(QStringLiteral("TOTAL EM "), 9, 'e') +
                Alinha(tipos->FieldByName(QStringLiteral("tcdes")).AsString() + QLatin1Char(':'),
                       15, 'e') +
                Alinha(valor(), 26, 'd'));
        const std::pair<const char *, int> contagens[] = {
            {"NUM. NOTAS FISCAIS :", notasFiscais_}, {"NUM. BOLETAS BANCARIAS :", boletos_},
            {"NUM. DUPLICATAS :", duplicatas_},      {"NUM. LOCALIDADES :", localidades_},
            {"NUM. ENTREGAS :", entregas_},
        };
        for (const auto &[rotulo, numero] : contagens)
            ImprimeLinhaRomaneio(Alinha(QString::fromLatin1(rotulo), 30, 'e') +
                                 Alinha(QString::number(numero), 20, 'd'));
        ImprimeLinhaRomaneio(Alinha(QStringLiteral("PESO BRUTO DA CARGA :"), 30, 'e') +
                             Alinha(FormatFloat(decimal, peso), 20, 'd'));
        return;
    }
    // Cut at 51 columns: three blanks and 48 of the 120 dashes.
    const QString traco = Alinha(QStringLiteral("   ") + RepeteCaractere('-', 120), 51, 'e', true);
    // Rows of the box are 30 + 22 = 52 columns wide, with the closing bar in the last two of them.
    const auto total = [](const QString &rotulo, const QString &texto) {
        return Alinha(rotulo, 30, 'e') + Alinha(texto + QStringLiteral(" |"), 22, 'd');
    };
    ImprimeLinhaRomaneio(traco);
    ImprimeLinhaRomaneio(Alinha(QStringLiteral("  | TOTAL DOS TIPO DE COBRANCA "), 25, 'e') +
                         Alinha(QStringLiteral("|"), 21, 'd'));
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        ImprimeLinhaRomaneio(total(QStringLiteral("  | ") +
                                       tipos->FieldByName(QStringLiteral("tcdes")).AsString() +
                                       QLatin1Char(':'),
                                   valor()));
    ImprimeLinhaRomaneio(traco);
    ImprimeLinhaRomaneio(
        total(QStringLiteral("  | NUM. LOCALIDADES :"), QString::number(localidades_)));
    ImprimeLinhaRomaneio(total(QStringLiteral("  | NUM. ENTREGAS :"), QString::number(entregas_)));
    ImprimeLinhaRomaneio(
        total(QStringLiteral("  | PESO BRUTO DA CARGA :"), FormatFloat(decimal, peso)));
    ImprimeLinhaRomaneio(traco);
    ImprimeObservacoesPedidos();
}

void TRelatorioFaturamentoDiario::ImprimeObservacoesPedidos()
{
    // Written after the totals and not counted: the map notes of the loading's orders of the
    // selection's operations.
    saida_->ImprimirLinha(QStringLiteral(" "));
    // The way from invoice to order goes through the invoice items, so an order with several items
    // comes back several times; distinct reduces it to one line.
    const auto pedidos = AbreConsultaSQL(
        QStringLiteral("select distinct pvobsmap, pvcod from nf join opnf on nfpvcarcod = :0 and "
                       "nfempparcod = :1 and coalesce(nfsta, '') <> 'EX' and nfopnfcod = "
                       "opnfcod ") +
            operacoes_ +
            QStringLiteral("join nfi on nfinfcod = nfcod join pv on pvcod = nfippcod and "
                           "pvempparcod = nfempparcod order by pvcod"),
        VarArrayOf({carregamento_, Sessao.CodigoEmpresa}));
    if (!pedidos->IsEmpty()) {
        saida_->ImprimirLinha(QStringLiteral("OBS:"));
        // An order without a note still gets its line, with nothing after the hyphen. Longer notes
        // are cut at 51 columns, about the width of the box above.
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            saida_->ImprimirLinha(Alinha(
                QStringLiteral("Ped:") + pedidos->FieldByName(QStringLiteral("pvcod")).AsString() +
                    QLatin1Char('-') + pedidos->FieldByName(QStringLiteral("pvobsmap")).AsString(),
                51, 'e', true));
    }
    saida_->ImprimirLinha(RepeteCaractere('=', LarguraRelatorio));
}

} // namespace

// Expects company, first day, last day and closing status, in that order. The cast to date takes
// in the whole last day, such as an invoicing at 15:30. exists keeps a loading invoiced twice from
// coming back twice, and the closing status rules a loading out whatever its date, inside the
// period or not.
QString MontaSQLCarregamentosFaturados()
{
    return QStringLiteral(
        "select carcod from car where carempparcod = :0 and coalesce(carsta, '') <> 'EX' and "
        "exists (select 1 from cars where carscarcod = carcod and carscarempparcod = "
        "carempparcod and cast(carsdhi as date) between :1 and :2 and carscarsta = 'FT') and "
        "not exists (select 1 from cars where carscarcod = carcod and carscarempparcod = "
        "carempparcod and carscarsta = :3) order by carcod");
}

std::vector<int> MontaCondicaoCarregamentos(const QDate &inicio, const QDate &fim)
{
    // With the gate's exit recorded a loading leaves the report when it exits, otherwise when
    // it is effectivated.
    const bool portaria =
        RetornaValorSQL(QStringLiteral("select confportaria from conf where confempparcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString() == QLatin1String("S");
    const auto consulta =
        AbreConsultaSQL(MontaSQLCarregamentosFaturados(),
                        VarArrayOf({Sessao.CodigoEmpresa, inicio, fim,
                                    portaria ? QStringLiteral("AT") : QStringLiteral("EF")}));
    std::vector<int> codigos;
    for (consulta->First(); !consulta->Eof(); consulta->Next())
        codigos.push_back(consulta->Fields(0).AsInteger());
    return codigos;
}

void ImprimeRomaneioLayout1(const std::vector<int> &carregamentos, const QString &impressora)
{
    TRelatorioFaturamentoDiario(true, carregamentos, impressora).Executa();
}

void ImprimeRomaneioPadrao(const std::vector<int> &carregamentos, const QString &impressora)
{
    TRelatorioFaturamentoDiario(false, carregamentos, impressora).Executa();
}

void ImprimeRelatorioFaturamentoDiario(const QDate &inicio, const QDate &fim)
{
    TImpressoraEscolhida escolha;
    if (!EscolheImpressora(escolha))
        return;
    // Created after the printer choice, so it is not there while the user decides, and kept to the
    // end of the function, over both the selection and the print.
    TAguardeEscopo aguarde(1);
    const int layout =
        RetornaValorSQL(QStringLiteral("select ConfLayOutRom from conf where confempparcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsInteger();
    const std::vector<int> carregamentos = MontaCondicaoCarregamentos(inicio, fim);
    if (layout == 1)
        ImprimeRomaneioLayout1(carregamentos, escolha.Porta);
    else
        ImprimeRomaneioPadrao(carregamentos, escolha.Porta);
}
