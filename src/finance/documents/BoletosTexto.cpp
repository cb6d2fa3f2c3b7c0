/*
 * Prints bank payment slips as fixed-column text, to a printer or to a text file, with one layout
 * per bank code. Instalments come either from queries made here for a loading or a list of
 * invoices, or from data sets the caller passes with a mark column. Both ways meet in
 * ImprimeBoletosTexto, which chooses the layout by each row's tcban. A layout maps line numbers to
 * texts, and EscreveBoleto writes them and ends the page. The rows must begin with due date, issue
 * date, document and amount, and the Banco do Brasil instructions are checked before its slips are
 * started.
 */
#include "finance/documents/BoletosTexto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "core/text/Extenso.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "sales/FaturamentoPVVarejo.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString PagavelEmQualquerAgencia =
    QStringLiteral("PAGAVEL EM QUALQUER AGENCIA ATE O VENCIMENTO");
// Used by every layout except Banco do Brasil's, which takes the number of days from its own
// instructions.
const QString ProtestoFixo = QStringLiteral("PROTESTAR 5 (CINCO) DIAS APOS VENCIMENTO.");

// Pads on the right up to the width, so that the next piece of the line starts in a fixed column.
// The cut is optional, and only the layout of bank 356 asks for it.
QString Esquerda(const QString &texto, int largura, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), cortar);
}

// Pads on the left, so that a value ends in a fixed column. Widths on one line add up: 41 for "R$"
// and 86 for the amount end it at column 127.
QString Direita(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('d'), false);
}

QString Espacos(int quantidade)
{
    return QString(quantidade, QLatin1Char(' '));
}

QString Campo(TDataSet &boletos, const char *nome)
{
    return boletos.FieldByName(QString::fromLatin1(nome)).AsString();
}

// The four columns taken by position.
struct TBoleto
{
    QDate Vencimento;
    QDate Emissao;
    QString Documento;
    double Valor = 0;
};

// Reads by position, so any query used for slips must select due date, issue date, document and
// amount first and in this order. The time part of the dates is dropped.
TBoleto LeBoleto(TDataSet &boletos)
{
    return {boletos.Fields(0).AsDateTime().date(), boletos.Fields(1).AsDateTime().date(),
            boletos.Fields(2).AsString(), boletos.Fields(3).AsFloat()};
}

QString Data(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yy"));
}

// Fine and daily interest are amounts rounded to cents, so the printed figure is the one owed.
QString LinhaMulta(double valor, double taxa)
{
    // The rate is a fraction of the amount: 0.02 on 150.00 gives a fine of 3.00.
    return QStringLiteral("COBRAR R$ ") + FormataValor(ArredondaDuasCasas(valor * taxa)) +
           QStringLiteral(" DE MULTA APOS VENCIMENTO.");
}

// The rate is monthly and is spread over 30 days whatever the month. For 1000.00 at 0.06 the line
// shows 1000 * 0.06 / 30 = 2.00 a day.
QString LinhaJuros(double valor, double taxaMensal)
{
    return QStringLiteral("NAO DISPENSAR MORA DE R$ ") +
           FormataValor(ArredondaDuasCasas(valor * taxaMensal / 30)) +
           QStringLiteral(" POR DIA DE ATRASO.");
}

QString LinhaSacado(TDataSet &boletos)
{
    return Campo(boletos, "pardes") + QStringLiteral(" CNPJ/CPF: ") +
           FormataCPFCNPJ(Campo(boletos, "parcnpjcpf"));
}

// Uses the client's billing address columns. The separators are written whatever the fields hold,
// so an empty field leaves two spaces together.
QString LinhaEndereco(TDataSet &boletos)
{
    return Campo(boletos, "cliruacob") + QLatin1Char(' ') + Campo(boletos, "clibaicob") +
           QLatin1Char(' ') + Campo(boletos, "clicepcob") + QLatin1Char(' ') +
           Campo(boletos, "mundes") + QLatin1Char('-') + Campo(boletos, "munufsigla");
}

// The free instruction line of the bank's form (empty text when the bank has no row).
QString LinhaLivre(int banco)
{
    // The layouts that show this line call the function for each slip, so it runs one query per
    // slip printed.
    return RetornaValorSQL(QStringLiteral("select bollinhalivre from bol where bolcodban=:0"),
                           banco)
        .AsString();
}

// Writes `total` lines, those of `linhas` (by number from 1) with their text and the others
// empty, then the form feed.
void EscreveBoleto(TImpressaoMatricial &saida, int total, const std::map<int, QString> &linhas)
{
    // The loop walks the form's lines and not the map, so an entry numbered 0 or above the total
    // would be silently left out.
    for (int linha = 1; linha <= total; ++linha) {
        const auto it = linhas.find(linha);
        saida.ImprimirLinha(it == linhas.end() ? QString() : it->second);
    }
    saida.QuebraPagina(TModoSaida::Ambos, false);
}

// The Banco do Brasil instructions; false when the row is missing.
struct TInstrucoesBB
{
    // Fine and interest are fractions, multiplied directly by the slip's amount. A value of zero,
    // here or in the protest days, means that the free line in the same position is printed
    // instead.
    double Multa = 0;
    double Juros = 0;
    int DiasProtesto = 0;
    // The first three lines are the substitutes for fine, interest and protest; the last three are
    // printed in any case.
    QString Linhas[6];
};

bool LeInstrucoesBB(TInstrucoesBB &instrucoes)
{
    // The single row 1 of bol2 holds the instructions. The fields are read by position below, so
    // the order of this select must be kept.
    const auto q = AbreConsultaSQL(QStringLiteral(
        "select bolmulta, boljuros, boldiasprot, bollin1, bollin2, bollin3, bollin4, bollin5, "
        "bollin6 from bol2 where bolcod=1"));
    if (q->IsEmpty())
        return false;
    instrucoes.Multa = q->Fields(0).AsFloat();
    instrucoes.Juros = q->Fields(1).AsFloat();
    instrucoes.DiasProtesto = q->Fields(2).AsInteger();
    // The six free lines follow the three values, in fields 3 to 8.
    for (int i = 0; i < 6; ++i)
        instrucoes.Linhas[i] = q->Fields(3 + i).AsString();
    return true;
}

const QString MensagemLayoutBB =
    QStringLiteral("É necessário configurar o Layout Banco do Brasil.");

// The invoices whose slips a run prints: those of the loading of the current company, or the
// given ones. `params` gets the values (bound), the text only placeholders.
QString FiltroNotas(int carregamento, const std::vector<TChaveNotaPV> &notas,
                    QList<Variant> &params)
{
    // Placeholders numbered in the order the values are added (one at a time: the order of a
    // call's arguments is not fixed).
    const auto marcador = [&params](const Variant &valor) {
        // The value is added first and its index is then the size less one, so the first
        // placeholder is ":0" and the numbering goes on from whatever the list already holds.
        params << valor;
        return QStringLiteral(":%1").arg(params.size() - 1);
    };
    // An empty list means the whole loading, limited to the session's company. Given invoices
    // carry their own company, and the loading is then ignored.
    if (notas.empty()) {
        QString filtro = QStringLiteral("nf.nfpvcarcod = ") + marcador(Variant(carregamento));
        filtro +=
            QStringLiteral(" and nf.nfempparcod = ") + marcador(Variant(Sessao.CodigoEmpresa));
        return filtro;
    }
    QStringList chaves;
    // Each invoice takes four placeholders: the first uses :0 to :3, the second :4 to :7.
    for (const TChaveNotaPV &n : notas) {
        QString chave = QStringLiteral("(") + marcador(Variant(n.Numero));
        chave += QStringLiteral(", ") + marcador(Variant(n.Serie));
        chave += QStringLiteral(", ") + marcador(Variant(n.Parceiro));
        chave += QStringLiteral(", ") + marcador(Variant(n.Empresa)) + QLatin1Char(')');
        chaves << chave;
    }
    // The columns on the left must stay in the order in which the values were added: number,
    // series, partner and company.
    return QStringLiteral("(nf.nfnum, nf.nfserie, nf.nfparcod, nf.nfempparcod) in (") +
           chaves.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The open slip instalments of the invoices (aliases nf, cpr, cprpg, tc).
const QString ParcelasBoleto = QStringLiteral(
    " from nf join cpr on cpr.cprdocnum = nf.nfnum and cpr.cprdocserie = nf.nfserie and "
    "cpr.cprparcod = nf.nfparcod and cpr.cprempparcod = nf.nfempparcod "
    "join cprpg on cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = cpr.cprempparcod "
    "join tc on tc.tccod = cprpg.cprpgtccod and tc.tctdoc = 'BO' ");

Variant Parametros(const QList<Variant> &params)
{
    return VarArrayOf(params);
}

QString AvisoLayout(const QString &tipos)
{
    return QStringLiteral("Coloque o Layout do \"") + tipos +
           QStringLiteral("\" na impressora e clique \"OK\"");
}

const QString MensagemSemParcelas = QStringLiteral("Não existem parcelas a serem impressas!");

std::unique_ptr<TImpressaoMatricial> AbreSaidaBoletos(const QString &destino)
{
    auto saida = std::make_unique<TImpressaoMatricial>(
        destino, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Boleto.txt")));
    // The control bytes are assigned before the output is started, so that they are in place when
    // it begins.
    saida->ControleInicial = ControleBoletos();
    saida->Iniciar();
    return saida;
}

// Tells whether there is anything to select by. With no invoices and a loading of zero or less,
// the callers return without querying.
bool Carregando(int carregamento, const std::vector<TChaveNotaPV> &notas)
{
    return !notas.empty() || carregamento > 0;
}

} // namespace

// The printer set-up sent at the start of each slip output. It is built from hex because it
// contains a zero byte, which would end an ordinary C string early.
QByteArray ControleBoletos()
{
    return QByteArray::fromHex("1b7800"
                               "1b2101"
                               "1b0f"
                               "1b30"
                               "1b4320"
                               "1b4f");
}

// Tells the user when the instructions are missing and returns false; each caller decides how to
// stop. Runs call it before printing, so that no slips come out ahead of the message.
bool VerificaLayoutBancoBrasil()
{
    TInstrucoesBB instrucoes;
    if (LeInstrucoesBB(instrucoes))
        return true;
    MostraMensagem(MensagemLayoutBB, MENS_INFORMACAO);
    return false;
}

void ImprimeBoletoBancoBrasil(TImpressaoMatricial &saida, TDataSet &boletos)
{
    TInstrucoesBB bb;
    // The instructions are read again for each slip, so the function also works when called on its
    // own, without the check made by the runs.
    if (!LeInstrucoesBB(bb)) {
        MostraMensagem(MensagemLayoutBB, MENS_INFORMACAO);
        Abort();
    }
    const TBoleto b = LeBoleto(boletos);
    // The days are written with two digits and then in words in capitals, so 5 begins as
    // "PROTESTAR COM 05 (". The text stays empty when no days are set.
    const QString protesto =
        bb.DiasProtesto > 0
            ? QStringLiteral("PROTESTAR COM ") +
                  QStringLiteral("%1").arg(bb.DiasProtesto, 2, 10, QLatin1Char('0')) +
                  QStringLiteral(" (") + ValorPorExtenso(false, bb.DiasProtesto).toUpper() +
                  QStringLiteral(") DIAS APOS VENCIMENTO.")
            : QString();
    EscreveBoleto(saida, 23,
                  {{3, Direita(Data(b.Vencimento), 127)},
                   {7, Esquerda(Data(b.Emissao), 32) + Esquerda(b.Documento, 20)},
                   {9, Direita(QStringLiteral("R$"), 41) + Direita(FormataValor(b.Valor), 86)},
                   {12, bb.Multa > 0 ? Esquerda(LinhaMulta(b.Valor, bb.Multa), 90) : bb.Linhas[0]},
                   {13, bb.Juros > 0 ? Esquerda(LinhaJuros(b.Valor, bb.Juros), 90) : bb.Linhas[1]},
                   {14, bb.DiasProtesto > 0 ? Esquerda(protesto, 90) : bb.Linhas[2]},
                   {15, bb.Linhas[3]},
                   {16, bb.Linhas[4]},
                   {17, bb.Linhas[5]},
                   {21, LinhaSacado(boletos)},
                   {22, LinhaEndereco(boletos)}});
}

void ImprimeBoleto104(TImpressaoMatricial &saida, TDataSet &boletos)
{
    const TBoleto b = LeBoleto(boletos);
    // Fine of 2% and interest of 6% a month: a slip of 300.00 shows 6.00 and 0.60 a day. Due date
    // and amount both end at column 127, as 100 + 27 and 37 + 90.
    EscreveBoleto(saida, 23,
                  {{2, Esquerda(PagavelEmQualquerAgencia, 100) + Direita(Data(b.Vencimento), 27)},
                   {6, Esquerda(Data(b.Emissao), 35) + Esquerda(b.Documento, 20) +
                           Direita(QStringLiteral("N"), 10)},
                   {8, Direita(QStringLiteral("R$"), 37) + Direita(FormataValor(b.Valor), 90)},
                   {12, Esquerda(LinhaMulta(b.Valor, 0.02), 90)},
                   {13, Esquerda(LinhaJuros(b.Valor, 0.06), 90)},
                   {14, Esquerda(ProtestoFixo, 90)},
                   {15, Esquerda(LinhaLivre(104), 90)},
                   {21, LinhaSacado(boletos)},
                   {22, LinhaEndereco(boletos)}});
}

void ImprimeBoleto237(TImpressaoMatricial &saida, TDataSet &boletos)
{
    const TBoleto b = LeBoleto(boletos);
    EscreveBoleto(saida, 24,
                  {{3, Esquerda(PagavelEmQualquerAgencia, 100) + Direita(Data(b.Vencimento), 25)},
                   {7, Esquerda(Data(b.Emissao), 35) + Esquerda(b.Documento, 20) +
                           Direita(QStringLiteral("N"), 10)},
                   {9, Espacos(37) + Direita(FormataValor(b.Valor), 88)},
                   {13, Esquerda(LinhaMulta(b.Valor, 0.02), 90)},
                   {14, Esquerda(LinhaJuros(b.Valor, 0.08), 90)},
                   {15, Esquerda(ProtestoFixo, 90)},
                   {16, Esquerda(QStringLiteral("NAO EFETUAR PAGAMENTO PARA RCAs."), 90)},
                   {17, Esquerda(QStringLiteral("R.C.A.: ") + Campo(boletos, "apelido") +
                                     QLatin1Char('-') + Campo(boletos, "nfrcaparcod") +
                                     QStringLiteral(" Car: ") + Campo(boletos, "nfpvcarcod"),
                                 90)},
                   {22, LinhaSacado(boletos)},
                   {23, LinhaEndereco(boletos)}});
}

void ImprimeBoleto356(TImpressaoMatricial &saida, TDataSet &boletos)
{
    const TBoleto b = LeBoleto(boletos);
    // This layout writes the due date with a four-digit year and joins "R$" to the amount. Its
    // instructions are cut at 96 columns and the address at 127, and the tax number starts after
    // the 82 columns of the name.
    EscreveBoleto(
        saida, 23,
        {{2, Espacos(100) + Direita(b.Vencimento.toString(QStringLiteral("dd/MM/yyyy")), 27)},
         {7, Esquerda(Data(b.Emissao), 20) + Esquerda(b.Documento, 49) +
                 AlinhaTexto(QStringLiteral("N"), 7, QLatin1Char('c'), false)},
         {9, Espacos(100) + Direita(QStringLiteral("R$ ") + FormataValor(b.Valor), 28)},
         {11, Esquerda(LinhaMulta(b.Valor, 0.02), 96, true)},
         {12, Esquerda(LinhaJuros(b.Valor, 0.06), 96, true)},
         {13, Esquerda(ProtestoFixo, 96, true)},
         {21,
          Esquerda(Campo(boletos, "pardes"), 82) + FormataCPFCNPJ(Campo(boletos, "parcnpjcpf"))},
         {22, Esquerda(LinhaEndereco(boletos), 127, true)}});
}

void ImprimeBoleto399(TImpressaoMatricial &saida, TDataSet &boletos)
{
    const TBoleto b = LeBoleto(boletos);
    // The due date ends at column 132, further right than the amount, which ends at 54 + 73 = 127.
    // The form has 25 lines.
    EscreveBoleto(saida, 25,
                  {{3, Direita(Data(b.Vencimento), 132)},
                   {8, Esquerda(Data(b.Emissao), 20) + Esquerda(b.Documento, 20)},
                   {10, Espacos(54) + Direita(FormataValor(b.Valor), 73)},
                   {13, Esquerda(LinhaMulta(b.Valor, 0.02), 90)},
                   {14, Esquerda(LinhaJuros(b.Valor, 0.06), 90)},
                   {15, Esquerda(ProtestoFixo, 90)},
                   {22, LinhaSacado(boletos)},
                   {23, LinhaEndereco(boletos)}});
}

void ImprimeBoleto409(TImpressaoMatricial &saida, TDataSet &boletos)
{
    const TBoleto b = LeBoleto(boletos);
    EscreveBoleto(
        saida, 25,
        {{1, Esquerda(PagavelEmQualquerAgencia, 100) + Direita(Data(b.Vencimento), 27)},
         {6, Esquerda(Data(b.Emissao), 35) + Esquerda(b.Documento, 30) +
                 Direita(QStringLiteral("N"), 10)},
         {8, Direita(QStringLiteral("R$"), 43) + Direita(FormataValor(b.Valor), 84)},
         {12, Esquerda(LinhaMulta(b.Valor, 0.02), 90)},
         {13, Esquerda(LinhaJuros(b.Valor, 0.06), 90)},
         {14, Esquerda(ProtestoFixo, 90)},
         {15, Esquerda(QStringLiteral("Carregamento: ") + Campo(boletos, "nfpvcarcod"), 90)},
         {16, Esquerda(QStringLiteral(" R.C.A.: ") + Campo(boletos, "nfrcaparcod") +
                           QLatin1Char(' ') + Campo(boletos, "apelido"),
                       90)},
         {17, Esquerda(LinhaLivre(409), 90)},
         {22, LinhaSacado(boletos)},
         {23, LinhaEndereco(boletos)}});
}

void ImprimeBoletosTexto(TImpressaoMatricial &saida, TDataSet &boletos, const QString &colunaMarca,
                         int banco)
{
    // With an empty mark column every row is printed and the bank argument is ignored. Otherwise a
    // row must be marked "X" and belong to the given bank, so the caller makes one pass per bank.
    const auto imprimir = [&]() {
        return colunaMarca.isEmpty() ||
               (boletos.FieldByName(colunaMarca).AsString() == QLatin1String("X") &&
                boletos.FieldByName(QStringLiteral("tcban")).AsInteger() == banco);
    };
    // A run with a Banco do Brasil slip and no instructions stops before its first slip.
    bool temBancoBrasil = false;
    // Looks ahead only at rows that would be printed, so an unmarked Banco do Brasil slip doesn't
    // stop the run. The scan moves the cursor, and the printing loop goes back to the first row.
    for (boletos.First(); !boletos.Eof() && !temBancoBrasil; boletos.Next())
        temBancoBrasil =
            imprimir() && boletos.FieldByName(QStringLiteral("tcban")).AsInteger() == 1;
    if (temBancoBrasil && !VerificaLayoutBancoBrasil())
        Abort();

    for (boletos.First(); !boletos.Eof(); boletos.Next()) {
        if (!imprimir())
            continue;
        switch (boletos.FieldByName(QStringLiteral("tcban")).AsInteger()) {
        case 1:
            ImprimeBoletoBancoBrasil(saida, boletos);
            break;
        case 104:
            ImprimeBoleto104(saida, boletos);
            break;
        case 237:
            ImprimeBoleto237(saida, boletos);
            break;
        case 356:
            ImprimeBoleto356(saida, boletos);
            break;
        case 399:
            ImprimeBoleto399(saida, boletos);
            break;
        case 409:
            ImprimeBoleto409(saida, boletos);
            break;
        // A row of a bank without a layout is passed over and writes nothing.
        default:
            break;
        }
    }
}

void ImprimeBoletosCarregamentoBanco(int banco, const QString &impressora, int carregamento,
                                     const std::vector<TChaveNotaPV> &notas)
{
    if (!Carregando(carregamento, notas))
        return;
    // Checked before the output is created, so a run that can't be printed starts nothing on the
    // printer.
    if (banco == 1 && !VerificaLayoutBancoBrasil())
        Abort();
    QList<Variant> params;
    const QString filtro = FiltroNotas(carregamento, notas, params);
    // The bank is added after the filter's values, so its placeholder is the last index: :2 for a
    // loading, :8 for two invoices.
    params << Variant(banco);
    // The first four columns are the ones LeBoleto reads by position. The document looks like
    // 123-1/45, cut at 20 characters, and the coalesce keeps a null series from making it null.
    // The one around the status keeps instalments whose status is null, which "not in" alone would
    // drop.
    const auto boletos = AbreConsultaSQL(
        QStringLiteral(
            "select cprpg.cprpgdvenc, cpr.cprdlan, substr(cpr.cprdocnum::text || '-' || "
            "coalesce(cpr.cprdocserie, '') || '/' || cprpg.cprpgcod::text, 1, 20) as documento, "
            "cprpg.cprpgv, cprpg.cprpgcprcod, cprpg.cprpgcod, par.parcod, par.pardes, "
            "par.parcnpjcpf, cli.cliruacob, cli.clibaicob, cli.clicepcob, mun.mundes, "
            "mun.munufsigla, tc.tcban, nf.nfpvcarcod, nf.nfrcaparcod, rca.parfan as apelido") +
            ParcelasBoleto +
            QStringLiteral("join par on par.parcod = cpr.cprparcod "
                           "left join cli on cli.cliparcod = par.parcod "
                           "left join mun on mun.muncod = cli.climuncodcob "
                           "left join par rca on rca.parcod = nf.nfrcaparcod where ") +
            filtro +
            QStringLiteral(" and coalesce(cprpg.cprpgsta, '') not in ('D', 'X') and tc.tcban = "
                           ":%1 order by cprpg.cprpgdvenc, par.parcod")
                .arg(params.size() - 1),
        Parametros(params));
    TImpressaoMatricial saida(
        impressora, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Boleto.txt")));
    saida.ControleInicial = ControleBoletos();
    saida.Iniciar();
    // The query already holds only this bank's slips, so no mark column is given and each row is
    // printed.
    ImprimeBoletosTexto(saida, *boletos, QString(), 0);
    saida.Finalizar();
}

void ImprimeBoletosCarregamento(int carregamento, const QString &impressora, bool avisos)
{
    // The same run without chosen invoices: the empty list selects the whole loading.
    ImprimeBoletosCarregamentoNotas(carregamento, impressora, avisos, {});
}

void ImprimeBoletosCarregamentoNotas(int carregamento, const QString &impressora, bool avisos,
                                     const std::vector<TChaveNotaPV> &notas)
{
    if (!Carregando(carregamento, notas))
        return;
    QList<Variant> params;
    const QString filtro = FiltroNotas(carregamento, notas, params);
    // One pass per bank: a bank with two slip collection types prints its slips once.
    const auto bancos = AbreConsultaSQL(
        QStringLiteral("select tc.tcban, string_agg(distinct tc.tcdes, ', ' order by tc.tcdes) "
                       "as tcdes, max(trim(esi.esiimp)) as esiimp") +
            ParcelasBoleto +
            QStringLiteral("left join esi on esi.esilay = tc.tcban and esi.esiserv = tc.tctdoc "
                           "and esi.esiempparcod = nf.nfempparcod where ") +
            filtro +
            QStringLiteral(" and coalesce(cprpg.cprpgsta, '') not in ('D', 'X') "
                           "group by tc.tcban order by tc.tcban"),
        Parametros(params));
    if (bancos->IsEmpty()) {
        // Without notices the run ends silently when there is nothing to print.
        if (avisos)
            MostraMensagem(MensagemSemParcelas, MENS_ADVERTENCIA);
        return;
    }
    // Without the Banco do Brasil instructions no bank is printed.
    if (bancos->Locate(QStringLiteral("tcban"), Variant(1)) && !VerificaLayoutBancoBrasil())
        return;
    // Goes back to the first bank, since the Locate above may have moved the cursor.
    for (bancos->First(); !bancos->Eof(); bancos->Next()) {
        if (avisos)
            MostraMensagem(AvisoLayout(bancos->FieldByName(QStringLiteral("tcdes")).AsString()),
                           MENS_INFORMACAO);
        // The port is decided for each bank: the caller's printer first, then the bank's own
        // setting, then the user's choice. It is declared inside the loop, so a choice made for
        // one bank isn't carried to the next.
        QString porta = impressora;
        if (porta.isEmpty())
            porta = bancos->FieldByName(QStringLiteral("esiimp")).AsString().trimmed();
        if (porta.isEmpty())
            EscolhePortaImpressora(porta);
        // Still empty after the question, the port ends the run. Banks already printed stay
        // printed and the remaining ones are skipped.
        if (porta.isEmpty())
            return;
        ImprimeBoletosCarregamentoBanco(bancos->FieldByName(QStringLiteral("tcban")).AsInteger(),
                                        porta, carregamento, notas);
    }
}

void ImprimeBoletosBancos(TDataSet &bancos, TDataSet &boletos, const QString &colunaMarca,
                          const QString &destino)
{
    // The banks in the list's order, each with its collection types.
    std::vector<std::pair<int, QStringList>> passes;
    for (bancos.First(); !bancos.Eof(); bancos.Next()) {
        const int banco = bancos.FieldByName(QStringLiteral("tcban")).AsInteger();
        const QString tipo = bancos.FieldByName(QStringLiteral("tcdes")).AsString();
        // A linear search keeps the banks in the order of the list, which a map would sort by
        // code. Rows 1/A, 104/B, 1/C become two passes: bank 1 with A and C, then bank 104 with B.
        // A repeated type is added once.
        auto it = std::find_if(passes.begin(), passes.end(),
                               [banco](const auto &p) { return p.first == banco; });
        if (it == passes.end())
            passes.push_back({banco, {tipo}});
        else if (!it->second.contains(tipo))
            it->second << tipo;
    }
    if (passes.empty()) {
        MostraMensagem(MensagemSemParcelas, MENS_ADVERTENCIA);
        return;
    }
    // Without the Banco do Brasil instructions no bank is printed.
    if (std::any_of(passes.begin(), passes.end(), [](const auto &p) { return p.first == 1; }) &&
        !VerificaLayoutBancoBrasil())
        return;
    const bool arquivo = destino == TImpressaoMatricial::DestinoArquivo;
    std::unique_ptr<TImpressaoMatricial> saida;
    for (const auto &[banco, tipos] : passes) {
        // The notice comes before the output is opened, so the user can change the form in the
        // printer before anything is sent.
        MostraMensagem(AvisoLayout(tipos.join(QStringLiteral(", "))), MENS_INFORMACAO);
        // For a file this opens the output only on the first pass, and all banks go into the same
        // file. For a printer the output was dropped after the previous pass, so each bank gets a
        // new one.
        if (!saida)
            saida = AbreSaidaBoletos(destino);
        // Keeps the controls bound to the data set from following the cursor while the rows are
        // scanned.
        boletos.DisableControls();
        try {
            ImprimeBoletosTexto(*saida, boletos, colunaMarca, banco);
        } catch (...) {
            // The controls are enabled again on the failure path too, before the exception goes
            // on; otherwise the caller's grid would stay frozen.
            boletos.EnableControls();
            throw;
        }
        boletos.EnableControls();
        // A printer gets each bank when its pass ends; the file waits for the last one.
        if (!arquivo) {
            saida->Finalizar();
            saida.reset();
        }
    }
    // Only the file output is still open here, because a printer's was finished and reset inside
    // the loop.
    if (saida)
        saida->Finalizar();
}
