/*
 * Simulates a fiscal receipt printer whose whole memory is a JSON file in one folder, with the
 * paper roll, a memory tape and a coupon log as text files beside it. A printer command is a
 * lambda run by Executa, which loads a fresh Estado, passes it in an Operacao with the clock and
 * print buffers, and saves only if no Falha is thrown. A sale goes through AbreCupom, VendeItem,
 * SubtotalizaCupom, EfetuaPagamento and FechaCupom. ReducaoZ closes the fiscal day into a Reducao,
 * and ArquivoMFD later joins those day records with the logged coupons to write the fiscal files.
 */
#include "platform/devices/SimulatedFiscalPrinter.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// Columns of the paper roll; Centro, Colunas, Separador and Quebra lay their text out to this
// width.
constexpr int Largura = 48;
// Written into the state file and compared on load. Estado::De refuses a file with any other
// number, so raising it shuts out existing state files unless De learns to convert them.
constexpr int VersaoEstado = 1;
// Limits the rate table and also the indexes, 01 to 16, that Indice accepts for it.
// VerificaTotalizadoresParciais gives one field to each possible index, so a change here moves the
// fields that follow the rates.
constexpr int MaxAliquotas = 16;
constexpr int MaxFormas = 20;
const QString NomeEstado = QStringLiteral("estado.json");
const QString NomeBobina = QStringLiteral("bobina.txt");
// Holds the same lines as the roll, each with its time and COO in front, which is what lets LeFita
// select by day or by document.
const QString NomeFita = QStringLiteral("mfd.txt");
// One JSON object per line, only ever appended to: a later cancellation adds a line of its own
// instead of changing the coupon's, and LeCupons brings the two together.
const QString NomeCupons = QStringLiteral("cupons.jsonl");

// Totalizer codes of the exempt, substitution and not-levied sales.
const QString TotIsento = QStringLiteral("I1");
const QString TotSubstituicao = QStringLiteral("F1");
const QString TotNaoIncidencia = QStringLiteral("N1");

// Money sums pass through this again after each addition or subtraction, so binary fractions do
// not pile up and comparisons such as Pago() < Total() see the same cents on both sides.
double Arred(double v)
{
    return SimpleRoundTo(v, -2);
}

// Half a cent is the limit because two different amounts in whole cents lie at least 0.01 apart.
bool Zero(double v)
{
    return std::fabs(v) < 0.005;
}

QString Valor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

QString Quantidade(double v)
{
    return FormatFloat(QStringLiteral("#,##0.000"), v);
}

// Pads with zeros on the left but never cuts: Numero(7, 3) gives "007", while Numero(1234, 3)
// stays "1234".
QString Numero(int v, int digitos = 6)
{
    return QStringLiteral("%1").arg(v, digitos, 10, QLatin1Char('0'));
}

QString Centro(const QString &texto)
{
    // Cutting first keeps the number of blanks below from going negative. A title of 12 characters
    // gets (48 - 12) / 2 = 18 blanks in front, one of 13 gets 17.
    const QString t = texto.left(Largura);
    const int esquerda = (Largura - int(t.size())) / 2;
    return QString(esquerda, QLatin1Char(' ')) + t;
}

// Left text and right text on one line, the right one flush with the last column.
QString Colunas(const QString &esquerda, const QString &direita)
{
    const int espaco = Largura - int(direita.size());
    // The left text gives way so that the right one, usually an amount, stays whole with at least
    // one blank before it. With 45 characters on the left and 10 on the right, espaco is 38, the
    // left text is cut to 37 and the line is again 48 wide.
    if (espaco <= int(esquerda.size()))
        return esquerda.left(std::max(0, espaco - 1)) + QLatin1Char(' ') + direita;
    return esquerda.leftJustified(espaco, QLatin1Char(' ')) + direita;
}

QString Separador()
{
    return QString(Largura, QLatin1Char('-'));
}

// A free text split at its line breaks and cut into lines of the roll's width.
QStringList Quebra(const QString &texto)
{
    QStringList linhas;
    // The two-character break stands first in the pattern, so CR LF counts as one break and not as
    // two with a blank line between.
    const QStringList partes = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &parte : partes) {
        // The loop below yields nothing for an empty part, so blank lines are added here. An empty
        // text as a whole therefore prints one blank line.
        if (parte.isEmpty()) {
            linhas << QString();
            continue;
        }
        // Cuts fall at the column and not between words: a part of 100 characters becomes pieces
        // of 48, 48 and 4.
        for (int i = 0; i < parte.size(); i += Largura)
            linhas << parte.mid(i, Largura);
    }
    return linhas;
}

// An invalid date becomes an empty string, which LeData reads back as an invalid date. That is how
// "no fiscal day open" survives in the state file.
QString TextoData(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate LeData(const QJsonValue &v)
{
    return QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
}

// Holds whole seconds only; Executa cuts the milliseconds off the clock, so nothing is lost
// between writing and reading.
QString TextoDataHora(const QDateTime &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

QDateTime LeDataHora(const QJsonValue &v)
{
    const QDateTime d = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return d.isValid() ? NaiveDateTime(d) : QDateTime();
}

QJsonObject MapaJson(const std::map<QString, double> &mapa)
{
    QJsonObject o;
    for (const auto &[chave, valor] : mapa)
        o.insert(chave, valor);
    return o;
}

// A missing key or a value that is no object gives an empty map, since toObject then returns an
// empty object.
std::map<QString, double> LeMapa(const QJsonValue &v)
{
    std::map<QString, double> mapa;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        mapa[it.key()] = it.value().toDouble();
    return mapa;
}

// A refusal raised inside a command: nothing of the command is kept.
struct Falha
{
    // What the command returns to its caller. The error below it goes into St3 and also selects
    // the message text.
    int retorno;
    ErroECF erro;
    // Bits added to those the printer showed before the command, whereas st2 is reported as it
    // stands.
    int st1;
    int st2;
};

// Refuses a command that does not fit the printer's present state. This and the two helpers below
// throw Falha, which Executa catches and turns into a return code, so they belong only in code
// that runs inside a command lambda.
[[noreturn]] void Recusa(ErroECF erro, int st2 = StatusBitECF::ComandoNaoExecutado, int st1 = 0)
{
    throw Falha{RetornoECF::StatusDiferente, erro, st1, st2};
}

// Refuses an argument. It has its own return code and sets no status bits, unlike Recusa, which
// returns StatusDiferente and sets ComandoNaoExecutado unless told otherwise.
[[noreturn]] void Invalido(ErroECF erro = ErroECF::ParametroInvalido)
{
    throw Falha{RetornoECF::ParametroInvalido, erro, 0, 0};
}

// For files a command reads or writes by itself; a failure to save the printer's own state is
// reported by Executa.
[[noreturn]] void ErroDeArquivo()
{
    throw Falha{RetornoECF::ErroExecucao, ErroECF::ErroArquivo, 0, 0};
}

// "01".."n" from "1", "01", "T01"; empty when the text is no such index.
QString Indice(const QString &texto, int maximo)
{
    QString t = texto.trimmed();
    // One leading letter is dropped without comparing it to the type of the entry, so "T03" and
    // "S03" lead to the same index.
    if (t.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        t = t.mid(1);
    bool ok = false;
    const int n = t.toInt(&ok);
    // The length is tested besides the number: "001" reads as 1 but is refused, since an index has
    // at most two digits.
    if (!ok || n < 1 || n > maximo || t.size() > 2)
        return QString();
    return Numero(n, 2);
}

// Builds the seven-character key of a rate totalizer: index, type letter, rate in hundredths of a
// percent. Index 02 of type T at 18 % gives "02T1800". StAliq and AliquotaDe cut the key at these
// positions. The rounding matters: 1.15 * 100 falls just below 115 in binary, and a plain cast
// would give 0114.
QString CodigoTotalizador(const AliquotaECF &a)
{
    return a.Indice + a.Tipo + Numero(int(std::lround(a.Valor * 100)), 4);
}

bool SalvaArquivo(const QString &caminho, const QByteArray &dados)
{
    // The folder may not exist yet when the first file is saved.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so an early return or a
    // failed write leaves the previous file whole. The state file depends on this, as each change
    // rewrites it in full.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    if (arquivo.write(dados) != dados.size())
        return false;
    return arquivo.commit();
}

// Does not create the folder. Executa appends only after the state has been saved, and
// SalvaArquivo has made the folder by then.
bool AcrescentaArquivo(const QString &caminho, const QByteArray &dados)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return arquivo.write(dados) == dados.size();
}

// Windows-1252 lines ended with CR LF, the form of the fiscal files.
QByteArray TextoFiscal(const QStringList &linhas)
{
    QByteArray dados;
    for (const QString &l : linhas)
        dados += ToWindows1252(l) + "\r\n";
    return dados;
}

} // namespace

// One line sold on a coupon. The amounts keep Liquido = Bruto - Desconto + Acrescimo, set once by
// VendeItem. A cancellation only raises Cancelado and leaves the amounts, because the fiscal files
// still show the quantity and value of a cancelled item.
struct ItemCupom
{
    // Position on the coupon, counted from 1. Cancelled items keep theirs, so item n is found at
    // list index n - 1.
    int Numero = 0;
    QString Codigo;
    QString Descricao;
    QString Unidade;
    // Key of the totalizer that receives the net value: I1, F1, N1, or a rate code such as
    // "01T1700".
    QString Totalizador;
    // Short form for the printed line, such as "T01" for a rate; for I1, F1 and N1 it equals the
    // totalizer.
    QString Simbolo;
    double Quantidade = 0;
    double ValorUnitario = 0;
    double Bruto = 0;
    double Desconto = 0;
    double Acrescimo = 0;
    double Liquido = 0;
    bool Cancelado = false;

    // The keys must match those in De one by one. De takes a missing key as 0, false or empty
    // without reporting it, so a key renamed on one side only loses the value silently.
    QJsonObject Json() const
    {
        return QJsonObject{{"numero", Numero},
                           {"codigo", Codigo},
                           {"descricao", Descricao},
                           {"unidade", Unidade},
                           {"totalizador", Totalizador},
                           {"simbolo", Simbolo},
                           {"quantidade", Quantidade},
                           {"valorUnitario", ValorUnitario},
                           {"bruto", Bruto},
                           {"desconto", Desconto},
                           {"acrescimo", Acrescimo},
                           {"liquido", Liquido},
                           {"cancelado", Cancelado}};
    }
    static ItemCupom De(const QJsonObject &o)
    {
        ItemCupom i;
        i.Numero = o.value("numero").toInt();
        i.Codigo = o.value("codigo").toString();
        i.Descricao = o.value("descricao").toString();
        i.Unidade = o.value("unidade").toString();
        i.Totalizador = o.value("totalizador").toString();
        i.Simbolo = o.value("simbolo").toString();
        i.Quantidade = o.value("quantidade").toDouble();
        i.ValorUnitario = o.value("valorUnitario").toDouble();
        i.Bruto = o.value("bruto").toDouble();
        i.Desconto = o.value("desconto").toDouble();
        i.Acrescimo = o.value("acrescimo").toDouble();
        i.Liquido = o.value("liquido").toDouble();
        i.Cancelado = o.value("cancelado").toBool();
        return i;
    }
};

// A payment as handed over, before change is given back. Estado::Vinculos uses the same type for
// payments that may still get a linked receipt.
struct Pagamento
{
    QString Indice;
    double Valor = 0;

    QJsonObject Json() const { return QJsonObject{{"indice", Indice}, {"valor", Valor}}; }
    static Pagamento De(const QJsonObject &o)
    {
        return Pagamento{o.value("indice").toString(), o.value("valor").toDouble()};
    }
};

// A coupon from opening to log. It is Estado::Aberto while being sold, is copied to Estado::Ultimo
// when closed, and goes into the coupon log as one JSON line from which LeCupons rebuilds it.
struct Cupom
{
    int COO = 0;
    int CCF = 0;
    QDateTime Emissao;
    // The fiscal day the coupon belongs to, taken from DataMovimento and not from the time of
    // issue.
    QDate Data;
    QString CpfCnpj;
    QString Nome;
    QList<ItemCupom> Itens;
    bool Subtotalizado = false;
    double AjusteSubtotal = 0; // negative: discount; positive: increase
    // Net value by totalizer, after item cancellations and the subtotal adjustment. Total() is the
    // sum of this map, so a change to the coupon's value has to be made here and, by the same
    // amount, in Estado::Parciais.
    std::map<QString, double> Parciais;
    QList<Pagamento> Pagamentos;
    // Stays 0 until FechaCupom sets it; EstornaCupom counts on that when the coupon is still open.
    double Troco = 0;
    bool Cancelado = false;

    double Total() const
    {
        double t = 0;
        for (const auto &[chave, valor] : Parciais)
            t += valor;
        return Arred(t);
    }
    // Includes money that goes back as change, so it can be greater than Total().
    double Pago() const
    {
        double t = 0;
        for (const Pagamento &p : Pagamentos)
            t += p.Valor;
        return Arred(t);
    }

    QJsonObject Json() const
    {
        QJsonArray itens;
        for (const ItemCupom &i : Itens)
            itens.append(i.Json());
        QJsonArray pagamentos;
        for (const Pagamento &p : Pagamentos)
            pagamentos.append(p.Json());
        // LeCupons tells a whole coupon from a bare cancellation mark by the "itens" key, so the
        // key is written even when the list is empty.
        return QJsonObject{{"coo", COO},
                           {"ccf", CCF},
                           {"emissao", TextoDataHora(Emissao)},
                           {"data", TextoData(Data)},
                           {"cpfCnpj", CpfCnpj},
                           {"nome", Nome},
                           {"itens", itens},
                           {"subtotalizado", Subtotalizado},
                           {"ajusteSubtotal", AjusteSubtotal},
                           {"parciais", MapaJson(Parciais)},
                           {"pagamentos", pagamentos},
                           {"troco", Troco},
                           {"cancelado", Cancelado}};
    }
    static Cupom De(const QJsonObject &o)
    {
        Cupom c;
        c.COO = o.value("coo").toInt();
        c.CCF = o.value("ccf").toInt();
        c.Emissao = LeDataHora(o.value("emissao"));
        c.Data = LeData(o.value("data"));
        c.CpfCnpj = o.value("cpfCnpj").toString();
        c.Nome = o.value("nome").toString();
        for (const QJsonValue &v : o.value("itens").toArray())
            c.Itens.append(ItemCupom::De(v.toObject()));
        c.Subtotalizado = o.value("subtotalizado").toBool();
        c.AjusteSubtotal = o.value("ajusteSubtotal").toDouble();
        c.Parciais = LeMapa(o.value("parciais"));
        for (const QJsonValue &v : o.value("pagamentos").toArray())
            c.Pagamentos.append(Pagamento::De(v.toObject()));
        c.Troco = o.value("troco").toDouble();
        c.Cancelado = o.value("cancelado").toBool();
        return c;
    }
};

// Record of one fiscal day as it stood at closing, kept in Estado::Reducoes. Later readings and
// fiscal files take the day's figures from here, because the running totals are zeroed by then.
// The COO range tells which logged coupons belong to the day.
struct Reducao
{
    int CRZ = 0;
    int CRO = 0;
    // COO of the document that opened the day; COOFinal is that of the reduction itself, and both
    // ends count as part of the day.
    int COOInicial = 0;
    int COOFinal = 0;
    QDate Data; // the fiscal day reduced
    QDateTime Emissao;
    // Grand total at closing. It carries on from day to day, while the four amounts after it cover
    // this day alone.
    double GTFinal = 0;
    double VendaBruta = 0;
    double Cancelamentos = 0;
    double Descontos = 0;
    double Acrescimos = 0;
    std::map<QString, double> Parciais;

    QJsonObject Json() const
    {
        return QJsonObject{{"crz", CRZ},
                           {"cro", CRO},
                           {"cooInicial", COOInicial},
                           {"cooFinal", COOFinal},
                           {"data", TextoData(Data)},
                           {"emissao", TextoDataHora(Emissao)},
                           {"gtFinal", GTFinal},
                           {"vendaBruta", VendaBruta},
                           {"cancelamentos", Cancelamentos},
                           {"descontos", Descontos},
                           {"acrescimos", Acrescimos},
                           {"parciais", MapaJson(Parciais)}};
    }
    static Reducao De(const QJsonObject &o)
    {
        Reducao r;
        r.CRZ = o.value("crz").toInt();
        r.CRO = o.value("cro").toInt();
        r.COOInicial = o.value("cooInicial").toInt();
        r.COOFinal = o.value("cooFinal").toInt();
        r.Data = LeData(o.value("data"));
        r.Emissao = LeDataHora(o.value("emissao"));
        r.GTFinal = o.value("gtFinal").toDouble();
        r.VendaBruta = o.value("vendaBruta").toDouble();
        r.Cancelamentos = o.value("cancelamentos").toDouble();
        r.Descontos = o.value("descontos").toDouble();
        r.Acrescimos = o.value("acrescimos").toDouble();
        r.Parciais = LeMapa(o.value("parciais"));
        return r;
    }
};

// Everything the printer remembers between commands. A default-constructed one is a new printer:
// no documents, CRO 1, four rates of type T and one payment method. Each command works on a copy
// read from the file, so a change counts only once Executa or AlteraCondicao has saved it.
struct SimulatedFiscalPrinter::Estado
{
    QString NumeroSerie = QStringLiteral("SIMULADOR00000000001");
    // Advances with each document of whatever kind. CCF moves for fiscal coupons only, GNF for
    // reports, readings and linked receipts, CFC for cancelled coupons.
    int COO = 0;
    int CCF = 0;
    int GNF = 0;
    int CFC = 0;
    int CRO = 1;
    int CRZ = 0;
    // Sum of gross sales and increases. Nothing is ever taken off it: not a discount, not a
    // cancellation, not the daily closing.
    double GT = 0;
    // Invalid while no fiscal day is open. The day's first document sets it through
    // IniciaMovimento and ReducaoZ clears it; ValidaDia and ProgramaAliquota decide by it.
    QDate DataMovimento;
    // The day that the last reduction closed, not the day on which it ran. A late closing
    // therefore leaves the current date free for sales.
    QDate DataUltimaReducao;
    int COOInicialDia = 0;
    // This total and the ones down to Parciais cover the open day and go back to zero in ReducaoZ.
    double VendaBruta = 0;
    double Cancelamentos = 0;
    double Descontos = 0;
    double Acrescimos = 0;
    std::map<QString, double> Parciais;
    QList<AliquotaECF> Aliquotas{{QStringLiteral("01"), QLatin1Char('T'), 17},
                                 {QStringLiteral("02"), QLatin1Char('T'), 18},
                                 {QStringLiteral("03"), QLatin1Char('T'), 12},
                                 {QStringLiteral("04"), QLatin1Char('T'), 7}};
    QList<FormaPagamentoECF> Formas{{QStringLiteral("01"), QStringLiteral("Dinheiro"), false, 0}};
    // At most one document is open at a time, and this names its kind. Aberto has a meaning only
    // while the value is "cupom".
    QString Documento; // "", "cupom", "gerencial", "vinculado"
    Cupom Aberto;
    // Whether Ultimo holds a coupon. UltimoCancelavel is a separate flag: a new coupon, a report
    // or a reading clears it and still leaves Ultimo filled.
    bool TemUltimoCupom = false;
    bool UltimoCancelavel = false;
    Cupom Ultimo;
    QList<Pagamento> Vinculos; // payments of the last coupon a linked receipt may still follow
    QList<Reducao> Reducoes;
    // Raised by AcionaGaveta and lowered by FechaGaveta, which plays the part of the hand that
    // shuts the drawer.
    bool GavetaAberta = false;
    // This and the three flags below are set from outside through the Set methods. No command uses
    // up paper or switches the printer off by itself.
    bool SemPapel = false;
    bool PoucoPapel = false;
    bool Desligada = false;
    bool Nak = false;

    QJsonObject Json() const
    {
        QJsonArray aliquotas;
        for (const AliquotaECF &a : Aliquotas)
            aliquotas.append(
                QJsonObject{{"indice", a.Indice}, {"tipo", QString(a.Tipo)}, {"valor", a.Valor}});
        QJsonArray formas;
        for (const FormaPagamentoECF &f : Formas)
            formas.append(QJsonObject{{"indice", f.Indice},
                                      {"descricao", f.Descricao},
                                      {"vinculado", f.PermiteVinculado},
                                      {"totalDia", f.TotalDia}});
        QJsonArray vinculos;
        for (const Pagamento &p : Vinculos)
            vinculos.append(p.Json());
        QJsonArray reducoes;
        for (const Reducao &r : Reducoes)
            reducoes.append(r.Json());
        QJsonObject o{{"versao", VersaoEstado},
                      {"numeroSerie", NumeroSerie},
                      {"coo", COO},
                      {"ccf", CCF},
                      {"gnf", GNF},
                      {"cfc", CFC},
                      {"cro", CRO},
                      {"crz", CRZ},
                      {"gt", GT},
                      {"dataMovimento", TextoData(DataMovimento)},
                      {"dataUltimaReducao", TextoData(DataUltimaReducao)},
                      {"cooInicialDia", COOInicialDia},
                      {"vendaBruta", VendaBruta},
                      {"cancelamentos", Cancelamentos},
                      {"descontos", Descontos},
                      {"acrescimos", Acrescimos},
                      {"parciais", MapaJson(Parciais)},
                      {"aliquotas", aliquotas},
                      {"formas", formas},
                      {"documento", Documento},
                      {"temUltimoCupom", TemUltimoCupom},
                      {"ultimoCancelavel", UltimoCancelavel},
                      {"vinculos", vinculos},
                      {"reducoes", reducoes},
                      {"gavetaAberta", GavetaAberta},
                      {"semPapel", SemPapel},
                      {"poucoPapel", PoucoPapel},
                      {"desligada", Desligada},
                      {"nak", Nak}};
        // The open coupon and the last one are written only while they mean something, under the
        // same two conditions that De uses to read them back.
        if (Documento == QLatin1String("cupom"))
            o.insert("cupom", Aberto.Json());
        if (TemUltimoCupom)
            o.insert("ultimoCupom", Ultimo.Json());
        return o;
    }

    static bool De(const QJsonObject &o, Estado &e)
    {
        // Tested before a field is touched, so a refused file leaves e as it was. The fields that
        // follow are not checked one by one: a missing key simply gives 0, false or empty.
        if (o.value("versao").toInt() != VersaoEstado || !o.value("numeroSerie").isString())
            return false;
        e.NumeroSerie = o.value("numeroSerie").toString();
        e.COO = o.value("coo").toInt();
        e.CCF = o.value("ccf").toInt();
        e.GNF = o.value("gnf").toInt();
        e.CFC = o.value("cfc").toInt();
        e.CRO = o.value("cro").toInt();
        e.CRZ = o.value("crz").toInt();
        e.GT = o.value("gt").toDouble();
        e.DataMovimento = LeData(o.value("dataMovimento"));
        e.DataUltimaReducao = LeData(o.value("dataUltimaReducao"));
        e.COOInicialDia = o.value("cooInicialDia").toInt();
        e.VendaBruta = o.value("vendaBruta").toDouble();
        e.Cancelamentos = o.value("cancelamentos").toDouble();
        e.Descontos = o.value("descontos").toDouble();
        e.Acrescimos = o.value("acrescimos").toDouble();
        e.Parciais = LeMapa(o.value("parciais"));
        // A fresh Estado already holds the factory entries, so the list has to be emptied first;
        // otherwise loading would add the saved rates after the four defaults. The payment methods
        // below need the same.
        e.Aliquotas.clear();
        for (const QJsonValue &v : o.value("aliquotas").toArray()) {
            const QJsonObject a = v.toObject();
            e.Aliquotas.append(AliquotaECF{a.value("indice").toString(),
                                           a.value("tipo").toString().left(1).at(0),
                                           a.value("valor").toDouble()});
        }
        e.Formas.clear();
        for (const QJsonValue &v : o.value("formas").toArray()) {
            const QJsonObject f = v.toObject();
            e.Formas.append(
                FormaPagamentoECF{f.value("indice").toString(), f.value("descricao").toString(),
                                  f.value("vinculado").toBool(), f.value("totalDia").toDouble()});
        }
        e.Documento = o.value("documento").toString();
        if (e.Documento == QLatin1String("cupom"))
            e.Aberto = Cupom::De(o.value("cupom").toObject());
        e.TemUltimoCupom = o.value("temUltimoCupom").toBool();
        e.UltimoCancelavel = o.value("ultimoCancelavel").toBool();
        if (e.TemUltimoCupom)
            e.Ultimo = Cupom::De(o.value("ultimoCupom").toObject());
        e.Vinculos.clear();
        for (const QJsonValue &v : o.value("vinculos").toArray())
            e.Vinculos.append(Pagamento::De(v.toObject()));
        e.Reducoes.clear();
        for (const QJsonValue &v : o.value("reducoes").toArray())
            e.Reducoes.append(Reducao::De(v.toObject()));
        e.GavetaAberta = o.value("gavetaAberta").toBool();
        e.SemPapel = o.value("semPapel").toBool();
        e.PoucoPapel = o.value("poucoPapel").toBool();
        e.Desligada = o.value("desligada").toBool();
        e.Nak = o.value("nak").toBool();
        return true;
    }

    // The part of St1 that follows from the state alone. Executa adds the bits of a refusal to it.
    int BitsST1() const
    {
        int st1 = 0;
        if (Documento == QLatin1String("cupom"))
            st1 |= StatusBitECF::CupomAberto;
        if (SemPapel)
            st1 |= StatusBitECF::FimPapel;
        if (PoucoPapel)
            st1 |= StatusBitECF::PoucoPapel;
        return st1;
    }

    // Takes the index in the loose forms of Indice, so "1" finds "01". Text that is no index
    // becomes an empty string, which matches no two-digit entry, and the result is null. The
    // pointer goes into Formas and holds only until that list changes.
    FormaPagamentoECF *Forma(const QString &indice)
    {
        const QString i = Indice(indice, MaxFormas);
        for (FormaPagamentoECF &f : Formas) {
            if (f.Indice == i)
                return &f;
        }
        return nullptr;
    }
};

// One command in progress: the state it changes, the printer's clock, and what it prints.
struct SimulatedFiscalPrinter::Operacao
{
    // Refers to the copy owned by Executa; changes made through it vanish if the command is
    // refused.
    Estado &E;
    // Read once per command, so the header, the tape lines and the records made by one command all
    // carry the same time.
    QDateTime Agora;
    QStringList Linhas; // paper roll
    QStringList Fita;   // memory tape: "date-time|COO|line"
    QList<QJsonObject> Cupons;

    QDate Hoje() const { return Agora.date(); }

    void Imprime(const QString &linha)
    {
        Linhas << linha;
        // The tape line takes E.COO as it stands at this moment. A command must therefore advance
        // COO before it prints, or its text would be filed under the previous document.
        Fita << TextoDataHora(Agora) + QLatin1Char('|') + Numero(E.COO) + QLatin1Char('|') + linha;
    }
    void Imprime(const QStringList &linhas)
    {
        for (const QString &l : linhas)
            Imprime(l);
    }

    // A new document may start only on an open fiscal day with nothing else open.
    void ValidaDia() const
    {
        // A day is still open from an earlier date. With DataMovimento on the 10th and the clock
        // on the 11th, new documents are refused until ReducaoZ has closed the 10th.
        if (E.DataMovimento.isValid() && E.DataMovimento < Hoje())
            Recusa(ErroECF::ReducaoZPendente);
        // The present date has already been closed. Its day cannot be opened again, so documents
        // have to wait until the clock shows another date.
        if (!E.DataMovimento.isValid() && E.DataUltimaReducao == Hoje())
            Recusa(ErroECF::ReducaoZEmitida);
    }
    void NenhumDocumentoAberto() const
    {
        if (!E.Documento.isEmpty())
            Recusa(ErroECF::DocumentoAberto);
    }
    // The first document of a day opens it; on a day already open this does nothing. It has to run
    // after COO has advanced, since COOInicialDia takes the number of that very document.
    void IniciaMovimento()
    {
        if (!E.DataMovimento.isValid()) {
            E.DataMovimento = Hoje();
            E.COOInicialDia = E.COO;
        }
    }
    void Cabecalho(const QString &titulo, int ccf = 0)
    {
        Imprime(Centro(QStringLiteral("IMPRESSORA FISCAL SIMULADA")));
        Imprime(Separador());
        const QString data = Agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        const QString numeros =
            (ccf > 0 ? QStringLiteral("CCF:") + Numero(ccf) + QLatin1Char(' ') : QString()) +
            QStringLiteral("COO:") + Numero(E.COO);
        Imprime(Colunas(data, numeros));
        Imprime(Centro(titulo));
    }
    // Opens a document of the day: COO advances and the last coupon can no longer be cancelled.
    void NovoDocumento(const QString &titulo, bool naoFiscal = true)
    {
        // Of the two tests the date comes first, so an overdue reduction is reported even when a
        // document is open as well.
        ValidaDia();
        NenhumDocumentoAberto();
        ++E.COO;
        if (naoFiscal)
            ++E.GNF;
        IniciaMovimento();
        E.UltimoCancelavel = false;
        // Linked receipts have to follow their coupon before any report or reading; such a
        // document drops the payments still waiting for one.
        E.Vinculos.clear();
        Cabecalho(titulo);
    }
    // Prints the end of a document and nothing more. Commands that keep a document open clear
    // E.Documento themselves after calling it.
    void Rodape()
    {
        Imprime(Separador());
        Imprime(Colunas(QStringLiteral("ECF SIMULADO"), QStringLiteral("FAB:") + E.NumeroSerie));
        Imprime(QString());
    }

    // Guard and access in one: the commands that sell, subtotal, take payment or close call this
    // first and then change E.Aberto in place through the reference.
    Cupom &CupomAberto()
    {
        if (E.Documento != QLatin1String("cupom"))
            Recusa(ErroECF::CupomNaoAberto);
        return E.Aberto;
    }

    // Takes a cancelled coupon's values back out of the day's totals.
    void EstornaCupom(Cupom &c)
    {
        // Only what is still on the coupon comes out. Items cancelled one by one have left
        // c.Parciais already and were added to Cancelamentos at that time, so they are not counted
        // twice.
        for (const auto &[chave, valor] : c.Parciais)
            E.Parciais[chave] = Arred(E.Parciais[chave] - valor);
        // GT, VendaBruta, Descontos and Acrescimos keep what the sale added. A cancellation is
        // booked as a total of its own, not as a smaller sale.
        E.Cancelamentos = Arred(E.Cancelamentos + c.Total());
        double troco = c.Troco;
        // Goes from the last payment backwards because FechaCupom took the change from the last
        // one. A total of 45.00 paid as 20.00 and then 30.00 gives 5.00 change: the last method
        // loses 25.00 and the first 20.00, exactly what the day had gained. On an open coupon the
        // change is 0 and each payment comes out in full.
        for (int i = int(c.Pagamentos.size()) - 1; i >= 0; --i) {
            const Pagamento &p = c.Pagamentos[i];
            const double liquido = Arred(p.Valor - troco);
            troco = 0;
            if (FormaPagamentoECF *f = E.Forma(p.Indice))
                f->TotalDia = Arred(f->TotalDia - liquido);
        }
        ++E.CFC;
        c.Cancelado = true;
    }

    // Block shared by the daily closing and the two fiscal-memory readings, which print one for
    // each day selected.
    QStringList RelatorioReducao(const Reducao &r) const
    {
        QStringList l;
        l << Colunas(QStringLiteral("CRZ:") + Numero(r.CRZ, 4) + QStringLiteral(" CRO:") +
                         Numero(r.CRO, 3),
                     QStringLiteral("Movimento: ") + r.Data.toString(QStringLiteral("dd/MM/yyyy")));
        l << Colunas(QStringLiteral("COO inicial/final:"),
                     Numero(r.COOInicial) + QLatin1Char('/') + Numero(r.COOFinal));
        l << Colunas(QStringLiteral("Venda bruta diária:"), Valor(r.VendaBruta));
        l << Colunas(QStringLiteral("Grande total:"), Valor(r.GTFinal));
        return l;
    }

    // Reads the running totals, so ReducaoZ has to print this before it sets them to zero.
    QStringList Totais() const
    {
        QStringList l;
        l << Colunas(QStringLiteral("COO:"), Numero(E.COO));
        l << Colunas(QStringLiteral("CCF:"), Numero(E.CCF));
        l << Colunas(QStringLiteral("GNF:"), Numero(E.GNF));
        l << Colunas(QStringLiteral("Cupons cancelados:"), Numero(E.CFC, 4));
        l << Colunas(QStringLiteral("CRO:"), Numero(E.CRO, 3));
        l << Colunas(QStringLiteral("CRZ:"), Numero(E.CRZ, 4));
        l << Colunas(QStringLiteral("Grande total:"), Valor(E.GT));
        l << Colunas(QStringLiteral("Venda bruta:"), Valor(E.VendaBruta));
        l << Colunas(QStringLiteral("Cancelamentos:"), Valor(E.Cancelamentos));
        l << Colunas(QStringLiteral("Descontos:"), Valor(E.Descontos));
        l << Colunas(QStringLiteral("Acréscimos:"), Valor(E.Acrescimos));
        for (const auto &[chave, valor] : E.Parciais)
            l << Colunas(QStringLiteral("Totalizador ") + chave + QLatin1Char(':'), Valor(valor));
        for (const FormaPagamentoECF &f : E.Formas)
            l << Colunas(f.Descricao + QLatin1Char(':'), Valor(f.TotalDia));
        return l;
    }
};

// Touches no file; the folder appears with the first save. The path is made absolute at once, so a
// later change of the working directory does not lead to another printer.
SimulatedFiscalPrinter::SimulatedFiscalPrinter(const QString &pasta)
    : pasta_(QDir(pasta).absolutePath())
{
    SetPorta(QStringLiteral("SIMULADOR"));
}

SimulatedFiscalPrinter::~SimulatedFiscalPrinter() = default;

QString SimulatedFiscalPrinter::Modelo() const
{
    return QStringLiteral("SIMULADOR");
}

QString SimulatedFiscalPrinter::Pasta() const
{
    return pasta_;
}

QString SimulatedFiscalPrinter::ArquivoEstado() const
{
    return QDir(pasta_).filePath(NomeEstado);
}

QString SimulatedFiscalPrinter::ArquivoBobina() const
{
    return QDir(pasta_).filePath(NomeBobina);
}

QString SimulatedFiscalPrinter::ArquivoFita() const
{
    return QDir(pasta_).filePath(NomeFita);
}

QString SimulatedFiscalPrinter::ArquivoCupons() const
{
    return QDir(pasta_).filePath(NomeCupons);
}

namespace {

// Reads the state file; a missing file is a printer fresh from the factory.
bool CarregaEstado(const QString &caminho, SimulatedFiscalPrinter::Estado &e, QString &erro)
{
    QFile arquivo(caminho);
    if (!arquivo.exists()) {
        e = SimulatedFiscalPrinter::Estado();
        return true;
    }
    if (!arquivo.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler o arquivo de estado do simulador: ") + caminho;
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(arquivo.readAll(), &parse);
    // Broken JSON, a value that is no object and an unknown version all end here. The file is left
    // alone, so a damaged state is reported and not replaced by a factory-new printer.
    if (parse.error != QJsonParseError::NoError || !doc.isObject() ||
        !SimulatedFiscalPrinter::Estado::De(doc.object(), e)) {
        erro = QStringLiteral("Arquivo de estado do simulador inválido: ") + caminho;
        return false;
    }
    return true;
}

bool GravaEstado(const QString &caminho, const SimulatedFiscalPrinter::Estado &e)
{
    return SalvaArquivo(caminho, QJsonDocument(e.Json()).toJson(QJsonDocument::Indented));
}

} // namespace

// Runs one command as a transaction: load the state, let the lambda change the copy, save. With
// alteraEstado false the command is a query and its changes to Estado are dropped. Queries hand
// results over by writing to the caller's references inside the lambda, so these keep their old
// values when the command is turned down before it runs.
int SimulatedFiscalPrinter::Executa(bool alteraEstado,
                                    const std::function<void(Operacao &)> &comando)
{
    // Each command starts from a blank status and message, which is why RetornoImpressora has to
    // put the earlier ones aside before calling this.
    status_ = StatusECF();
    mensagem_.clear();
    if (!portaAberta_) {
        status_.St3 = int(ErroECF::PortaFechada);
        mensagem_ = TextoErroECF(ErroECF::PortaFechada);
        return RetornoECF::ErroComunicacao;
    }
    // Read anew each time, so the file and not this object is the printer's memory: another object
    // on the same folder goes on where this one stopped.
    Estado e;
    QString erro;
    if (!CarregaEstado(ArquivoEstado(), e, erro)) {
        mensagem_ = erro;
        return RetornoECF::ErroExecucao;
    }
    // Comes before the NAK test, because a printer that is off gives no answer at all, not even a
    // refusal.
    if (e.Desligada) {
        status_.St3 = int(ErroECF::ImpressoraDesligada);
        mensagem_ = TextoErroECF(ErroECF::ImpressoraDesligada);
        return RetornoECF::ImpressoraDesligada;
    }
    if (e.Nak) {
        status_ = StatusECF{StatusECF::NAK, 0, 0, int(ErroECF::RespostaNak)};
        mensagem_ = TextoErroECF(ErroECF::RespostaNak);
        return RetornoECF::StatusDiferente;
    }
    // Taken before the command runs. A refused command may already have changed e, and the failure
    // paths have to report the printer as it was.
    const int st1Antes = e.BitsST1();
    // Relogio, when set, takes the place of the system clock, so the caller can decide which date
    // the fiscal day rules see.
    Operacao op{e, Relogio ? NaiveDateTime(Relogio()) : Now(), {}, {}, {}};
    // The stored texts have no milliseconds; cutting them here keeps the times in memory equal to
    // the times on file.
    op.Agora = op.Agora.addMSecs(-op.Agora.time().msec());
    try {
        comando(op);
        // Tested after the command because only now is it known whether it prints. Nothing has
        // been saved yet, so throwing here undoes the whole command, counters included, while
        // commands that print nothing still work without paper.
        if (!op.Linhas.isEmpty() && e.SemPapel)
            throw Falha{RetornoECF::StatusDiferente, ErroECF::FimPapel, StatusBitECF::FimPapel,
                        StatusBitECF::ComandoNaoExecutado};
    } catch (const Falha &f) {
        status_ = StatusECF{StatusECF::ACK, st1Antes | f.st1, f.st2, int(f.erro)};
        mensagem_ = TextoErroECF(f.erro);
        return f.retorno;
    }
    if (alteraEstado) {
        // The state is saved before the other files, so a failure here leaves no paper line and no
        // log entry for a document the counters do not know.
        if (!GravaEstado(ArquivoEstado(), e)) {
            status_ = StatusECF{StatusECF::ACK, st1Antes, StatusBitECF::ComandoNaoExecutado,
                                int(ErroECF::ErroArquivo)};
            mensagem_ = TextoErroECF(ErroECF::ErroArquivo) + QLatin1Char(' ') + ArquivoEstado();
            return RetornoECF::ErroExecucao;
        }
        QByteArray cupons;
        for (const QJsonObject &c : op.Cupons)
            cupons += QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n';
        // The chain stops at the first file that cannot be written. By now the state is saved and
        // the command counts as done, so the status shows the new St1 bits and no
        // ComandoNaoExecutado although an execution error is returned. Repeating the command would
        // carry it out a second time.
        const bool gravou =
            (op.Linhas.isEmpty() ||
             (AcrescentaArquivo(ArquivoBobina(),
                                (op.Linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) &&
              AcrescentaArquivo(ArquivoFita(),
                                (op.Fita.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()))) &&
            (cupons.isEmpty() || AcrescentaArquivo(ArquivoCupons(), cupons));
        if (!gravou) {
            status_ = StatusECF{StatusECF::ACK, e.BitsST1(), 0, int(ErroECF::ErroArquivo)};
            mensagem_ = TextoErroECF(ErroECF::ErroArquivo) + QLatin1Char(' ') + ArquivoBobina();
            return RetornoECF::ErroExecucao;
        }
    }
    status_ = StatusECF{StatusECF::ACK, e.BitsST1(), 0, 0};
    // Listeners get the lines last, once everything is on file, so a refused command never shows
    // paper.
    if (!op.Linhas.isEmpty() && OnBobinaAdicionaLinhas)
        OnBobinaAdicionaLinhas(op.Linhas);
    return RetornoECF::Ok;
}

// Changes the state without the tests of Executa for port, power and NAK; otherwise a printer
// switched off could not be switched on again. Failures come as exceptions instead of return
// codes, and an exception thrown by alteracao leaves the file as it was.
void SimulatedFiscalPrinter::AlteraCondicao(const std::function<void(Estado &)> &alteracao)
{
    Estado e;
    QString erro;
    if (!CarregaEstado(ArquivoEstado(), e, erro))
        throw EFiscalPrinter(erro);
    alteracao(e);
    if (!GravaEstado(ArquivoEstado(), e))
        throw EFiscalPrinter(TextoErroECF(ErroECF::ErroArquivo) + QLatin1Char(' ') +
                             ArquivoEstado());
}

// Succeeds only when the state can be read and the printer is not switched off. On failure
// portaAberta_ keeps its former value, so a port already open stays open.
int SimulatedFiscalPrinter::AbrePorta()
{
    status_ = StatusECF();
    mensagem_.clear();
    Estado e;
    QString erro;
    if (!CarregaEstado(ArquivoEstado(), e, erro)) {
        mensagem_ = erro;
        return RetornoECF::ErroAbrirPorta;
    }
    if (e.Desligada) {
        status_.St3 = int(ErroECF::ImpressoraDesligada);
        mensagem_ = TextoErroECF(ErroECF::ImpressoraDesligada);
        return RetornoECF::ImpressoraDesligada;
    }
    // A new printer gets its state file now, so a folder that cannot be written to shows up on
    // opening and not at the first document.
    if (!QFileInfo::exists(ArquivoEstado()) && !GravaEstado(ArquivoEstado(), e)) {
        mensagem_ = TextoErroECF(ErroECF::ErroArquivo) + QLatin1Char(' ') + ArquivoEstado();
        return RetornoECF::ErroAbrirPorta;
    }
    portaAberta_ = true;
    status_ = StatusECF{StatusECF::ACK, e.BitsST1(), 0, 0};
    return RetornoECF::Ok;
}

// An open coupon is left alone. It lives in the state file and can be continued after the port is
// opened again.
int SimulatedFiscalPrinter::FechaPorta()
{
    portaAberta_ = false;
    return RetornoECF::Ok;
}

bool SimulatedFiscalPrinter::PortaAberta() const
{
    return portaAberta_;
}

StatusECF SimulatedFiscalPrinter::Status() const
{
    return status_;
}

QString SimulatedFiscalPrinter::UltimaMensagem() const
{
    return mensagem_;
}

int SimulatedFiscalPrinter::RetornoImpressora(StatusECF &status)
{
    const StatusECF anterior = status_;
    const QString mensagem = mensagem_;
    // An empty command goes through the tests for port, state file, power and NAK and changes
    // nothing. If one of them fails, the caller gets that new status instead of the earlier one.
    const int r = Executa(false, [](Operacao &) {});
    if (r == RetornoECF::Ok) {
        // The answer to the status query is the status of the command before it.
        status_ = anterior;
        mensagem_ = mensagem;
    }
    status = status_;
    return r;
}

int SimulatedFiscalPrinter::AbreCupom(const QString &cpfCnpj, const QString &nome,
                                      const QString &endereco)
{
    return Executa(true, [&](Operacao &op) {
        // The limits apply to the texts as given, blanks included, since they are trimmed only
        // further down.
        if (cpfCnpj.size() > 29 || nome.size() > 30 || endereco.size() > 80)
            Invalido();
        op.ValidaDia();
        op.NenhumDocumentoAberto();
        Estado &e = op.E;
        ++e.COO;
        ++e.CCF;
        // Has to come before Data is filled in below: on the first document of the day
        // DataMovimento is still invalid until this call.
        op.IniciaMovimento();
        e.UltimoCancelavel = false;
        e.Vinculos.clear();
        e.Documento = QStringLiteral("cupom");
        e.Aberto = Cupom();
        e.Aberto.COO = e.COO;
        e.Aberto.CCF = e.CCF;
        e.Aberto.Emissao = op.Agora;
        e.Aberto.Data = e.DataMovimento;
        e.Aberto.CpfCnpj = cpfCnpj.trimmed();
        e.Aberto.Nome = nome.trimmed();
        // Cabecalho is not used here because the customer's lines go between the document numbers
        // and the title.
        op.Imprime(Centro(QStringLiteral("IMPRESSORA FISCAL SIMULADA")));
        op.Imprime(Separador());
        op.Imprime(Colunas(op.Agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                           QStringLiteral("CCF:") + Numero(e.CCF) + QStringLiteral(" COO:") +
                               Numero(e.COO)));
        if (!e.Aberto.CpfCnpj.isEmpty())
            op.Imprime(QStringLiteral("CPF/CNPJ consumidor: ") + e.Aberto.CpfCnpj);
        if (!e.Aberto.Nome.isEmpty())
            op.Imprime(QStringLiteral("Nome: ") + e.Aberto.Nome);
        if (!endereco.trimmed().isEmpty())
            op.Imprime(Quebra(QStringLiteral("Endereço: ") + endereco.trimmed()));
        op.Imprime(Centro(QStringLiteral("CUPOM FISCAL")));
        op.Imprime(QStringLiteral("ITEM CÓDIGO DESCRIÇÃO"));
        op.Imprime(
            Colunas(QStringLiteral("QTD. UN. VL.UNIT(R$)"), QStringLiteral("ST VL.ITEM(R$)")));
        op.Imprime(Separador());
    });
}

int SimulatedFiscalPrinter::VendeItem(const QString &codigo, const QString &descricao,
                                      const QString &aliquota, double quantidade,
                                      double valorUnitario, double desconto, const QString &unidade,
                                      const QString &tipoDesconto, const QString &descontoAcrescimo)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        Cupom &c = op.CupomAberto();
        // The subtotal fixes the amount to be paid, so items can be neither added nor cancelled
        // after it.
        if (c.Subtotalizado)
            Recusa(ErroECF::CupomEmPagamento);
        // The number of items stops at 999, the most that the three digits printed for an item
        // number can hold.
        if (codigo.trimmed().isEmpty() || codigo.size() > 49 || descricao.trimmed().isEmpty() ||
            descricao.size() > 200 || unidade.size() > 3 || c.Itens.size() >= 999)
            Invalido();
        const QString tipo = tipoDesconto.trimmed();
        const QString sentido = descontoAcrescimo.trimmed().toUpper();
        // The first mark chooses between a percentage and an amount, the second between D for a
        // discount and A for an increase. Both are checked even when the adjustment is 0.
        if ((tipo != QLatin1String("%") && tipo != QLatin1String("$")) ||
            (sentido != QLatin1String("D") && sentido != QLatin1String("A")))
            Invalido();
        // Written as "not greater than 0" so that a NaN quantity or price is refused too; a test
        // for "less than or equal to 0" would let it through.
        if (!(quantidade > 0) || quantidade > 9999.999 || !(valorUnitario > 0) || desconto < 0)
            Invalido(ErroECF::ValorInvalido);

        // The tax code: exempt, substitution, not levied, an index or a programmed rate.
        const QString codigoAliquota = aliquota.trimmed().toUpper();
        if (codigoAliquota.isEmpty())
            Invalido(ErroECF::AliquotaVazia);
        QString totalizador;
        QString simbolo;
        if (codigoAliquota == QLatin1String("II") || codigoAliquota == QLatin1String("I1")) {
            totalizador = TotIsento;
            simbolo = QStringLiteral("I1");
        } else if (codigoAliquota == QLatin1String("FF") || codigoAliquota == QLatin1String("F1")) {
            totalizador = TotSubstituicao;
            simbolo = QStringLiteral("F1");
        } else if (codigoAliquota == QLatin1String("NN") || codigoAliquota == QLatin1String("N1")) {
            totalizador = TotNaoIncidencia;
            simbolo = QStringLiteral("N1");
        } else {
            const AliquotaECF *achada = nullptr;
            // Two digits, alone or after T or S, are an index if they lie within 01 to 16; other
            // text is tried as a rate. "02" is index 02 and "7" the rate 7 %. "17" lies above 16
            // and so counts as the rate 17 %. "12" is index 12 and not the rate 12 %, which has to
            // be written with decimals, as in "12.00". "T17" is neither and ends as a rate not
            // programmed.
            const QString indice =
                QRegularExpression(QStringLiteral("^[TS]?\\d\\d$")).match(codigoAliquota).hasMatch()
                    ? Indice(codigoAliquota, MaxAliquotas)
                    : QString();
            double valor = 0;
            const bool ehValor =
                !indice.isEmpty() ? false
                                  : TryStrToFloat(QString(codigoAliquota).replace('.', ','), valor);
            for (const AliquotaECF &a : e.Aliquotas) {
                // An index is unique, so the search stops at it. A rate can be programmed once as
                // T and once as S; the scan then runs to the end, and the entry of type T wins
                // whatever their order.
                if ((!indice.isEmpty() && a.Indice == indice) ||
                    (ehValor && std::fabs(a.Valor - valor) < 0.005 &&
                     (!achada || a.Tipo == QLatin1Char('T')))) {
                    achada = &a;
                    if (!indice.isEmpty())
                        break;
                }
            }
            if (!achada)
                throw Falha{RetornoECF::AliquotaNaoProgramada, ErroECF::AliquotaNaoProgramada, 0,
                            StatusBitECF::AliquotaNaoProgramada};
            totalizador = CodigoTotalizador(*achada);
            simbolo = QString(achada->Tipo) + achada->Indice;
        }

        ItemCupom item;
        item.Numero = int(c.Itens.size()) + 1;
        item.Codigo = codigo.trimmed();
        item.Descricao = descricao.trimmed();
        item.Unidade = unidade.trimmed();
        item.Totalizador = totalizador;
        item.Simbolo = simbolo;
        item.Quantidade = quantidade;
        item.ValorUnitario = valorUnitario;
        item.Bruto = Arred(quantidade * valorUnitario);
        // The percentage works on the gross value already rounded to cents. For 1.234 x 5.00 Bruto
        // is 6.17; 10 % of it is 0.617 and becomes 0.62, so a discount leaves Liquido at 5.55.
        const double ajuste =
            tipo == QLatin1String("%") ? Arred(item.Bruto * desconto / 100) : Arred(desconto);
        if (sentido == QLatin1String("D")) {
            // A discount has to leave something of the price. The comparison also turns away an
            // item sold with D whose gross value rounds to 0.00, because 0 >= 0 holds.
            if (ajuste >= item.Bruto)
                Invalido(ErroECF::ValorInvalido);
            item.Desconto = ajuste;
        } else {
            item.Acrescimo = ajuste;
        }
        item.Liquido = Arred(item.Bruto - item.Desconto + item.Acrescimo);
        c.Itens.append(item);
        // Coupon and day move together by the same amount. EstornaCupom relies on this when it
        // takes the coupon's partials straight out of the day's.
        c.Parciais[totalizador] = Arred(c.Parciais[totalizador] + item.Liquido);
        e.Parciais[totalizador] = Arred(e.Parciais[totalizador] + item.Liquido);
        // The gross value and the increase go in, and the discount does not come off; it is kept
        // apart in Descontos.
        e.GT = Arred(e.GT + item.Bruto + item.Acrescimo);
        e.VendaBruta = Arred(e.VendaBruta + item.Bruto + item.Acrescimo);
        e.Descontos = Arred(e.Descontos + item.Desconto);
        e.Acrescimos = Arred(e.Acrescimos + item.Acrescimo);

        op.Imprime(Quebra(Numero(item.Numero, 3) + QLatin1Char(' ') + item.Codigo +
                          QLatin1Char(' ') + item.Descricao));
        // Shows the gross value. Discount and increase follow on lines of their own, so the
        // printed column still adds up to the subtotal.
        op.Imprime(Colunas(QStringLiteral("    ") + Quantidade(quantidade) + QLatin1Char(' ') +
                               item.Unidade + QStringLiteral(" x ") + Valor(valorUnitario),
                           item.Simbolo + QLatin1Char(' ') + Valor(item.Bruto)));
        if (item.Desconto > 0)
            op.Imprime(Colunas(QStringLiteral("    desconto sobre item"),
                               QLatin1Char('-') + Valor(item.Desconto)));
        if (item.Acrescimo > 0)
            op.Imprime(Colunas(QStringLiteral("    acréscimo sobre item"),
                               QLatin1Char('+') + Valor(item.Acrescimo)));
    });
}

int SimulatedFiscalPrinter::CancelaItem(int numeroItem)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        Cupom &c = op.CupomAberto();
        if (c.Subtotalizado)
            Recusa(ErroECF::CupomEmPagamento);
        if (numeroItem < 1 || numeroItem > c.Itens.size())
            Recusa(ErroECF::ItemInexistente);
        ItemCupom &item = c.Itens[numeroItem - 1];
        if (item.Cancelado)
            Recusa(ErroECF::ItemJaCancelado);
        // The item stays in the list, so the numbers already printed for the items after it remain
        // right.
        item.Cancelado = true;
        // The net value leaves both partials and enters Cancelamentos. GT, VendaBruta, Descontos
        // and Acrescimos keep what the sale added, just as when a whole coupon is cancelled.
        c.Parciais[item.Totalizador] = Arred(c.Parciais[item.Totalizador] - item.Liquido);
        e.Parciais[item.Totalizador] = Arred(e.Parciais[item.Totalizador] - item.Liquido);
        e.Cancelamentos = Arred(e.Cancelamentos + item.Liquido);
        op.Imprime(Colunas(QStringLiteral("CANCELAMENTO ITEM ") + Numero(numeroItem, 3),
                           QLatin1Char('-') + Valor(item.Liquido)));
    });
}

int SimulatedFiscalPrinter::SubtotalizaCupom(double descontoAcrescimo, const QString &mensagem)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        Cupom &c = op.CupomAberto();
        if (c.Subtotalizado)
            Recusa(ErroECF::CupomEmPagamento);
        const double subtotal = c.Total();
        // A coupon without items, or with all of them cancelled, has a total of 0 and gets no
        // further than this.
        if (!(subtotal > 0))
            Recusa(ErroECF::CupomSemItens);
        const double ajuste = Arred(descontoAcrescimo);
        // A discount has to leave at least one cent to pay, so a subtotalled coupon always has a
        // total above 0 and FechaCupom can count on a payment being there.
        if (-ajuste >= subtotal)
            Invalido(ErroECF::ValorInvalido);

        // The discount or increase is spread over the coupon's totalizers in proportion to
        // their values; the rounding remainder goes to the largest one.
        if (!Zero(ajuste)) {
            QString maior;
            double distribuido = 0;
            for (auto &[chave, valor] : c.Parciais) {
                // The test for an empty name comes first, because looking that name up would
                // insert it into the map being walked. Only a strictly greater value replaces the
                // candidate, so among equals the first key takes the remainder.
                if (maior.isEmpty() || valor > c.Parciais[maior])
                    maior = chave;
            }
            std::map<QString, double> partes;
            for (const auto &[chave, valor] : c.Parciais) {
                partes[chave] = Arred(ajuste * valor / subtotal);
                distribuido = Arred(distribuido + partes[chave]);
            }
            // A discount of 1.00 over three totalizers of 10.00 gives three parts of -0.33 and a
            // distribuido of -0.99. The chosen one then gets -0.33 - 1.00 + 0.99 = -0.34, and the
            // parts add up to exactly -1.00.
            partes[maior] = Arred(partes[maior] + ajuste - distribuido);
            // The same parts go to the coupon and to the day, which keeps the two in step for a
            // later cancellation.
            for (const auto &[chave, parte] : partes) {
                c.Parciais[chave] = Arred(c.Parciais[chave] + parte);
                e.Parciais[chave] = Arred(e.Parciais[chave] + parte);
            }
            // The value is negative here, so subtracting it adds the size of the discount. As with
            // items, a discount leaves GT and VendaBruta alone and an increase raises them.
            if (ajuste < 0) {
                e.Descontos = Arred(e.Descontos - ajuste);
            } else {
                e.Acrescimos = Arred(e.Acrescimos + ajuste);
                e.GT = Arred(e.GT + ajuste);
                e.VendaBruta = Arred(e.VendaBruta + ajuste);
            }
        }
        c.AjusteSubtotal = ajuste;
        // No command lowers this flag again: from here on the coupon can only be paid, closed or
        // cancelled.
        c.Subtotalizado = true;
        op.Imprime(Colunas(QStringLiteral("SUBTOTAL R$"), Valor(subtotal)));
        if (ajuste < 0)
            op.Imprime(Colunas(QStringLiteral("DESCONTO R$"), QLatin1Char('-') + Valor(-ajuste)));
        else if (ajuste > 0)
            op.Imprime(Colunas(QStringLiteral("ACRÉSCIMO R$"), QLatin1Char('+') + Valor(ajuste)));
        op.Imprime(Colunas(QStringLiteral("TOTAL R$"), Valor(c.Total())));
        if (!mensagem.trimmed().isEmpty())
            op.Imprime(Quebra(mensagem.trimmed()));
    });
}

int SimulatedFiscalPrinter::EfetuaPagamento(const QString &indiceForma, double valor,
                                            const QString &observacao, bool vinculado)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        Cupom &c = op.CupomAberto();
        if (!c.Subtotalizado)
            Recusa(ErroECF::CupomNaoSubtotalizado);
        // Once the total is covered no more money is taken. Before the last payment Pago() is thus
        // still below Total(), which makes the change smaller than that payment, so it can come
        // out of that one alone.
        if (c.Pago() >= c.Total())
            Recusa(ErroECF::PagamentoCompleto);
        FormaPagamentoECF *forma = e.Forma(indiceForma);
        if (!forma)
            throw Falha{RetornoECF::FormaPagamentoNaoProgramada,
                        ErroECF::FormaPagamentoNaoProgramada, 0, 0};
        if (!(valor > 0))
            Invalido(ErroECF::ValorInvalido);
        // The argument only asks whether the method allows a linked receipt and is not stored.
        // FechaCupom picks the payments that qualify by the method's own setting.
        if (vinculado && !forma->PermiteVinculado)
            Recusa(ErroECF::VinculadoNaoPermitido);
        const double pago = Arred(valor);
        c.Pagamentos.append(Pagamento{forma->Indice, pago});
        // Adds the full amount handed over; FechaCupom takes the change out again.
        forma->TotalDia = Arred(forma->TotalDia + pago);
        op.Imprime(Colunas(forma->Descricao, Valor(pago)));
        if (!observacao.trimmed().isEmpty())
            op.Imprime(Quebra(observacao.trimmed()));
    });
}

int SimulatedFiscalPrinter::FechaCupom(const QString &mensagem)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        Cupom &c = op.CupomAberto();
        if (!c.Subtotalizado)
            Recusa(ErroECF::CupomNaoSubtotalizado);
        if (c.Pago() < c.Total())
            Recusa(ErroECF::PagamentoInsuficiente);
        c.Troco = Arred(c.Pago() - c.Total());
        if (c.Troco > 0) {
            op.Imprime(Colunas(QStringLiteral("TROCO R$"), Valor(c.Troco)));
            // The change leaves the method of the last payment, and EstornaCupom reverses it the
            // same way. A payment is sure to exist here, since the total is above 0 and has just
            // been found covered.
            if (FormaPagamentoECF *f = e.Forma(c.Pagamentos.last().Indice))
                f->TotalDia = Arred(f->TotalDia - c.Troco);
        }
        if (!mensagem.trimmed().isEmpty())
            op.Imprime(Quebra(mensagem.trimmed()));
        op.Rodape();
        e.Ultimo = c;
        e.TemUltimoCupom = true;
        e.UltimoCancelavel = true;
        e.Vinculos.clear();
        // One entry for each payment and not for each method: two payments by the same method
        // allow two receipts, each up to its own amount.
        for (const Pagamento &p : c.Pagamentos) {
            const FormaPagamentoECF *f = e.Forma(p.Indice);
            if (f && f->PermiteVinculado)
                e.Vinculos.append(p);
        }
        e.Documento.clear();
        // Clearing Documento does not touch E.Aberto, so c still holds the closed coupon with its
        // change.
        op.Cupons << c.Json();
    });
}

int SimulatedFiscalPrinter::CancelaCupom()
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        // A coupon still open is cancelled under its own COO, without a new document. It has not
        // been logged yet, so it enters the log whole and already marked as cancelled.
        if (e.Documento == QLatin1String("cupom")) {
            Cupom &c = e.Aberto;
            const double total = c.Total();
            op.EstornaCupom(c);
            op.Imprime(Centro(QStringLiteral("CUPOM FISCAL CANCELADO")));
            op.Imprime(Colunas(QStringLiteral("VALOR CANCELADO R$"), Valor(total)));
            op.Rodape();
            e.Documento.clear();
            // An earlier coupon can no longer be named either: the last one sold is the one just
            // cancelled.
            e.TemUltimoCupom = false;
            e.UltimoCancelavel = false;
            e.Vinculos.clear();
            op.Cupons << c.Json();
            return;
        }
        op.NenhumDocumentoAberto();
        if (!e.TemUltimoCupom || !e.UltimoCancelavel)
            Recusa(ErroECF::CancelamentoNaoPermitido,
                   StatusBitECF::CancelamentoNaoPermitido | StatusBitECF::ComandoNaoExecutado);
        // After midnight this stops the command with a pending reduction, so a coupon can only be
        // cancelled on its own fiscal day.
        op.ValidaDia();
        // A closed coupon needs a separate cancellation document. IniciaMovimento is not called,
        // because UltimoCancelavel holds only between the closing of a coupon and the next
        // reduction, and the day is open all that time.
        ++e.COO;
        Cupom &c = e.Ultimo;
        const double total = c.Total();
        op.EstornaCupom(c);
        op.Cabecalho(QStringLiteral("CUPOM FISCAL CANCELADO"));
        op.Imprime(Colunas(QStringLiteral("COO do cupom cancelado:"), Numero(c.COO)));
        op.Imprime(Colunas(QStringLiteral("CCF do cupom cancelado:"), Numero(c.CCF)));
        op.Imprime(Colunas(QStringLiteral("VALOR CANCELADO R$"), Valor(total)));
        op.Rodape();
        e.UltimoCancelavel = false;
        e.Vinculos.clear();
        // Only number and mark are logged. The coupon itself is in the log already, and LeCupons
        // applies a line without "itens" to the coupon with the same COO.
        op.Cupons << QJsonObject{{"coo", c.COO}, {"cancelado", true}};
    });
}

int SimulatedFiscalPrinter::AbreComprovanteVinculado(const QString &indiceForma, double valor,
                                                     const QString &coo)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        op.ValidaDia();
        op.NenhumDocumentoAberto();
        const FormaPagamentoECF *forma = e.Forma(indiceForma);
        if (!forma)
            throw Falha{RetornoECF::FormaPagamentoNaoProgramada,
                        ErroECF::FormaPagamentoNaoProgramada, 0, 0};
        if (!(valor > 0))
            Invalido(ErroECF::ValorInvalido);
        // Naming the coupon is optional. The text is compared as a number, so "000123" and "123"
        // mean the same one.
        if (!coo.trimmed().isEmpty() &&
            (!e.TemUltimoCupom || coo.trimmed().toInt() != e.Ultimo.COO))
            Recusa(ErroECF::VinculadoNaoPermitido);
        int achado = -1;
        for (int i = 0; i < e.Vinculos.size(); ++i) {
            // Takes the first waiting payment of this method that is large enough. With 50.00 and
            // 80.00 waiting, a receipt of 60.00 uses the second.
            if (e.Vinculos[i].Indice == forma->Indice && Arred(valor) <= e.Vinculos[i].Valor) {
                achado = i;
                break;
            }
        }
        if (achado < 0)
            Recusa(ErroECF::VinculadoNaoPermitido);
        // A payment serves for one receipt, even when the receipt is for less than the amount
        // paid.
        e.Vinculos.removeAt(achado);
        // NovoDocumento is not used, because it would clear Vinculos and with it the coupon's
        // other payments that still await a receipt. The day needs no opening: a waiting payment
        // means a coupon was closed since the last reduction.
        ++e.COO;
        ++e.GNF;
        e.Documento = QStringLiteral("vinculado");
        op.Cabecalho(QStringLiteral("COMPROVANTE CRÉDITO OU DÉBITO"));
        op.Imprime(Colunas(QStringLiteral("COO do cupom fiscal:"), Numero(e.Ultimo.COO)));
        op.Imprime(Colunas(forma->Descricao, Valor(valor)));
        op.Imprime(Separador());
    });
}

int SimulatedFiscalPrinter::UsaComprovanteVinculado(const QString &texto)
{
    return Executa(true, [&](Operacao &op) {
        // Only the kind of document is tested and not the date, so a receipt that is open at
        // midnight can still be printed and closed.
        if (op.E.Documento != QLatin1String("vinculado"))
            Recusa(ErroECF::RelatorioNaoAberto);
        op.Imprime(Quebra(texto));
    });
}

int SimulatedFiscalPrinter::FechaComprovanteVinculado()
{
    return Executa(true, [&](Operacao &op) {
        if (op.E.Documento != QLatin1String("vinculado"))
            Recusa(ErroECF::RelatorioNaoAberto);
        op.Rodape();
        op.E.Documento.clear();
    });
}

int SimulatedFiscalPrinter::RelatorioGerencial(const QString &texto)
{
    return Executa(true, [&](Operacao &op) {
        // The first call opens the report and later calls add text under the same COO, until
        // FechaRelatorioGerencial ends it. The tests for the day and for another open document
        // therefore run only once.
        if (op.E.Documento != QLatin1String("gerencial")) {
            op.NovoDocumento(QStringLiteral("RELATÓRIO GERENCIAL"));
            // Has to follow NovoDocumento, which insists that no document is open.
            op.E.Documento = QStringLiteral("gerencial");
        }
        op.Imprime(Quebra(texto));
    });
}

int SimulatedFiscalPrinter::FechaRelatorioGerencial()
{
    return Executa(true, [&](Operacao &op) {
        if (op.E.Documento != QLatin1String("gerencial"))
            Recusa(ErroECF::RelatorioNaoAberto);
        op.Rodape();
        op.E.Documento.clear();
    });
}

int SimulatedFiscalPrinter::LeituraX()
{
    return Executa(true, [&](Operacao &op) {
        // Opens and ends within one command, so E.Documento is never set. If it is the first
        // document of the date it opens the fiscal day, which then needs a reduction even when
        // nothing is sold.
        op.NovoDocumento(QStringLiteral("LEITURA X"));
        op.Imprime(op.Totais());
        op.Rodape();
    });
}

int SimulatedFiscalPrinter::ReducaoZ(const QString &data, const QString &hora)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        // A date and time given must be valid; the simulator keeps its own clock.
        QDate d;
        QTime t;
        if ((!data.trimmed().isEmpty() && !TryStrToDate(data.trimmed(), d)) ||
            (!hora.trimmed().isEmpty() && !TryStrToTime(hora.trimmed(), t)))
            Invalido();
        // ValidaDia is left out on purpose of the command itself: a day overdue from an earlier
        // date can be closed only here.
        op.NenhumDocumentoAberto();
        QDate dia = e.DataMovimento;
        // Without an open day a reduction may still run once for the present date. That day then
        // consists of the reduction alone, with the same COO at both ends of its range.
        if (!dia.isValid()) {
            if (e.DataUltimaReducao == op.Hoje())
                Recusa(ErroECF::ReducaoZEmitida);
            dia = op.Hoje();
        }
        ++e.COO;
        if (!e.DataMovimento.isValid())
            e.COOInicialDia = e.COO;
        ++e.CRZ;
        // The day's figures have to be copied and printed before the reset further down;
        // afterwards this record is the only place that has them.
        Reducao r;
        r.CRZ = e.CRZ;
        r.CRO = e.CRO;
        r.COOInicial = e.COOInicialDia;
        r.COOFinal = e.COO;
        r.Data = dia;
        r.Emissao = op.Agora;
        r.GTFinal = e.GT;
        r.VendaBruta = e.VendaBruta;
        r.Cancelamentos = e.Cancelamentos;
        r.Descontos = e.Descontos;
        r.Acrescimos = e.Acrescimos;
        r.Parciais = e.Parciais;
        op.Cabecalho(QStringLiteral("REDUÇÃO Z"));
        op.Imprime(op.RelatorioReducao(r));
        op.Imprime(op.Totais());
        op.Rodape();
        e.Reducoes.append(r);
        // Back to no open day. The day's totals restart at zero, while GT, the counters, the rates
        // and the payment methods carry on.
        e.DataMovimento = QDate();
        // The day closed and not the present date: closing the 10th on the 11th stores the 10th,
        // and ValidaDia then lets the 11th begin.
        e.DataUltimaReducao = dia;
        e.VendaBruta = e.Cancelamentos = e.Descontos = e.Acrescimos = 0;
        e.Parciais.clear();
        for (FormaPagamentoECF &f : e.Formas)
            f.TotalDia = 0;
        e.UltimoCancelavel = false;
        e.Vinculos.clear();
    });
}

int SimulatedFiscalPrinter::LeituraMemoriaFiscalData(const QDate &inicio, const QDate &fim)
{
    return Executa(true, [&](Operacao &op) {
        if (!inicio.isValid() || !fim.isValid() || fim < inicio)
            Invalido();
        // Neither ValidaDia nor IniciaMovimento is called. A reading works while a reduction is
        // overdue and does not open a day, so its COO can lie outside the range of each reduced
        // day.
        op.NenhumDocumentoAberto();
        Estado &e = op.E;
        ++e.COO;
        ++e.GNF;
        e.UltimoCancelavel = false;
        e.Vinculos.clear();
        op.Cabecalho(QStringLiteral("LEITURA DA MEMÓRIA FISCAL"));
        op.Imprime(QStringLiteral("Período: ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" a ") + fim.toString(QStringLiteral("dd/MM/yyyy")));
        int n = 0;
        for (const Reducao &r : e.Reducoes) {
            // Compares the fiscal day and not the time of issue, with both ends of the period
            // included.
            if (r.Data >= inicio && r.Data <= fim) {
                op.Imprime(op.RelatorioReducao(r));
                ++n;
            }
        }
        if (n == 0)
            op.Imprime(QStringLiteral("Nenhuma redução no período."));
        op.Rodape();
    });
}

int SimulatedFiscalPrinter::LeituraMemoriaFiscalReducao(int crzInicial, int crzFinal)
{
    return Executa(true, [&](Operacao &op) {
        if (crzInicial < 1 || crzFinal < crzInicial)
            Invalido();
        // As in the reading by date, no fiscal day is needed and none is opened.
        op.NenhumDocumentoAberto();
        Estado &e = op.E;
        ++e.COO;
        ++e.GNF;
        e.UltimoCancelavel = false;
        e.Vinculos.clear();
        op.Cabecalho(QStringLiteral("LEITURA DA MEMÓRIA FISCAL"));
        op.Imprime(QStringLiteral("Reduções: ") + Numero(crzInicial, 4) + QStringLiteral(" a ") +
                   Numero(crzFinal, 4));
        int n = 0;
        for (const Reducao &r : e.Reducoes) {
            // The upper bound may lie above the last reduction made; the reading then just prints
            // those that exist.
            if (r.CRZ >= crzInicial && r.CRZ <= crzFinal) {
                op.Imprime(op.RelatorioReducao(r));
                ++n;
            }
        }
        if (n == 0)
            op.Imprime(QStringLiteral("Nenhuma redução no intervalo."));
        op.Rodape();
    });
}

namespace {

QDate LeDataMFD(const QString &texto)
{
    const QString t = texto.trimmed();
    // Accepts "10/05/2024" and, failing that, "10052024". Any other text gives an invalid date,
    // which the caller has to test.
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    return d;
}

// The selection of the memory tape: every line, the lines of a period, or of a COO range.
std::function<bool(const QDate &, int)> SelecaoMFD(TipoDownloadMFD tipo, const QString &inicio,
                                                   const QString &fim)
{
    switch (tipo) {
    case TipoDownloadMFD::Total:
        // Bounds are not looked at in this case, so they may be empty or contain anything.
        return [](const QDate &, int) { return true; };
    case TipoDownloadMFD::Data: {
        const QDate di = LeDataMFD(inicio);
        const QDate df = LeDataMFD(fim);
        if (!di.isValid() || !df.isValid() || df < di)
            Invalido();
        // Captured by value, since di and df end with this call while the returned function is
        // used after it.
        return [di, df](const QDate &d, int) { return d >= di && d <= df; };
    }
    case TipoDownloadMFD::COO: {
        bool ok1 = false;
        bool ok2 = false;
        const int ci = inicio.trimmed().toInt(&ok1);
        const int cf = fim.trimmed().toInt(&ok2);
        if (!ok1 || !ok2 || ci < 1 || cf < ci)
            Invalido();
        return [ci, cf](const QDate &, int coo) { return coo >= ci && coo <= cf; };
    }
    }
    // Reached only with a value outside the enumeration. As Invalido never returns, the function
    // has no path that ends without a result.
    Invalido();
}

// Lines of a memory tape file ("date-time|COO|text") that the selection keeps; false when the
// file cannot be read or is not a memory tape.
bool LeFita(const QString &caminho, const std::function<bool(const QDate &, int)> &seleciona,
            QStringList &linhas)
{
    QFile arquivo(caminho);
    // A tape not written yet counts as empty. Commands that need the file to exist test that
    // themselves before calling.
    if (!arquivo.exists())
        return true;
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    const QStringList todas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));
    for (const QString &l : todas) {
        // Each line on the tape ends with a line feed, so the split leaves an empty piece after
        // the last one.
        if (l.isEmpty())
            continue;
        const int p1 = int(l.indexOf(QLatin1Char('|')));
        const int p2 = int(l.indexOf(QLatin1Char('|'), p1 + 1));
        // One malformed line rejects the whole file, so that a partial selection is not taken for
        // a complete one. A line such as "2024-05-10T14:30:00|000123|TOTAL" passes with its date
        // and COO 123.
        if (p1 < 0 || p2 < 0)
            return false;
        const QDateTime quando = LeDataHora(l.left(p1));
        bool ok = false;
        const int coo = l.mid(p1 + 1, p2 - p1 - 1).toInt(&ok);
        if (!quando.isValid() || !ok)
            return false;
        if (seleciona(quando.date(), coo))
            linhas << l;
    }
    return true;
}

} // namespace

int SimulatedFiscalPrinter::DownloadMFD(const QString &arquivo, TipoDownloadMFD tipo,
                                        const QString &inicio, const QString &fim)
{
    // Runs as a query: the printer's state stays as it is and only the target file is written.
    return Executa(false, [&](Operacao &) {
        if (arquivo.trimmed().isEmpty())
            Invalido();
        const auto seleciona = SelecaoMFD(tipo, inicio, fim);
        QStringList linhas;
        if (!LeFita(ArquivoFita(), seleciona, linhas))
            ErroDeArquivo();
        QByteArray dados;
        // The lines keep time and COO in front, so the result is itself a memory tape that
        // FormatoDadosMFD and GeraRegistrosCAT52MFDEx can read.
        for (const QString &l : linhas)
            dados += l.toUtf8() + '\n';
        if (!SalvaArquivo(arquivo, dados))
            ErroDeArquivo();
    });
}

int SimulatedFiscalPrinter::FormatoDadosMFD(const QString &origem, const QString &destino,
                                            TipoDownloadMFD tipo, const QString &inicio,
                                            const QString &fim)
{
    return Executa(false, [&](Operacao &) {
        if (origem.trimmed().isEmpty() || destino.trimmed().isEmpty())
            Invalido();
        const auto seleciona = SelecaoMFD(tipo, inicio, fim);
        // Tested separately because LeFita takes a missing file for an empty tape, which would
        // produce an empty result instead of an error.
        if (!QFileInfo::exists(origem))
            ErroDeArquivo();
        QStringList linhas;
        if (!LeFita(origem, seleciona, linhas))
            ErroDeArquivo();
        QStringList texto;
        // Takes everything from the third field to the end, so bars inside the printed text
        // survive: "...|000123|A|B" gives "A|B".
        for (const QString &l : linhas)
            texto << l.section(QLatin1Char('|'), 2);
        if (!SalvaArquivo(destino, TextoFiscal(texto)))
            ErroDeArquivo();
    });
}

namespace {

// Tax situation as the fixed-width records name it: I, F, N or ISS, and for a rate of type T its
// four digits, so "01T1700" gives "1700".
QString StAliq(const QString &totalizador)
{
    if (totalizador == TotIsento)
        return QStringLiteral("I");
    if (totalizador == TotSubstituicao)
        return QStringLiteral("F");
    if (totalizador == TotNaoIncidencia)
        return QStringLiteral("N");
    if (totalizador.mid(2, 1) == QLatin1String("S"))
        return QStringLiteral("ISS");
    return totalizador.mid(3, 4);
}

// Only codes of type T yield a rate: "01T1700" gives 17. Type S and the two-character codes give
// 0, which in the records also makes their tax base 0.
double AliquotaDe(const QString &totalizador)
{
    if (totalizador.size() == 7 && totalizador.mid(2, 1) == QLatin1String("T"))
        return totalizador.mid(3, 4).toInt() / 100.0;
    return 0;
}

QString Cst(const QString &totalizador)
{
    if (totalizador == TotIsento)
        return QStringLiteral("040");
    if (totalizador == TotSubstituicao)
        return QStringLiteral("060");
    if (totalizador == TotNaoIncidencia)
        return QStringLiteral("041");
    return QStringLiteral("000");
}

// The CFOP filter of ArquivoMFD compares with this result, so a filter other than 5405 or 5102
// matches no item.
QString CfopDe(const QString &totalizador)
{
    return totalizador == TotSubstituicao ? QStringLiteral("5405") : QStringLiteral("5102");
}

// Drops sign and decimal point and fills with zeros on the left: Digitos(12.5, 2, 12) gives
// "000000001250".
QString Digitos(double valor, int casas, int largura)
{
    return Numero(int(std::llround(std::fabs(valor) * std::pow(10, casas))), largura);
}

// Cuts as well as pads, since in a fixed-width record one field too long would shift all those
// after it.
QString Texto(const QString &t, int largura)
{
    return t.left(largura).leftJustified(largura, QLatin1Char(' '));
}

QString Sped(double v)
{
    return FloatToStrFixed(v, 2);
}

QString SpedQtde(double v)
{
    return FloatToStrFixed(v, 3);
}

// The coupons of the log, by COO, with later cancellations applied.
bool LeCupons(const QString &caminho, std::map<int, Cupom> &cupons)
{
    QFile arquivo(caminho);
    if (!arquivo.exists())
        return true;
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &linha : arquivo.readAll().split('\n')) {
        if (linha.trimmed().isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(linha);
        if (!doc.isObject())
            return false;
        const QJsonObject o = doc.object();
        const int coo = o.value("coo").toInt();
        // The log is in the order of writing, so a cancellation comes after its coupon. The count
        // test keeps a mark without a coupon from inserting an empty one through the index
        // operator.
        if (o.contains("itens"))
            cupons[coo] = Cupom::De(o);
        else if (o.value("cancelado").toBool() && cupons.count(coo))
            cupons[coo].Cancelado = true;
    }
    return true;
}

// Doc and Item point into the coupon given to ItensFiscais, so that coupon must outlive the list
// and stay unchanged.
struct ItemFiscal
{
    const Cupom *Doc;
    const ItemCupom *Item;
    double Valor; // net value with the coupon's discount or increase spread
};

// The items of a coupon with their share of the coupon's discount or increase.
QList<ItemFiscal> ItensFiscais(const Cupom &c)
{
    QList<ItemFiscal> itens;
    // Net sum of the live items by totalizer, before the subtotal adjustment; c.Parciais holds the
    // same sum after it. The ratio of the two spreads the adjustment over the items.
    std::map<QString, double> vendido;
    for (const ItemCupom &i : c.Itens) {
        if (!i.Cancelado)
            vendido[i.Totalizador] = Arred(vendido[i.Totalizador] + i.Liquido);
    }
    std::map<QString, double> restante = c.Parciais;
    // Position of the last live item of each totalizer, the one that takes whatever rounding
    // leaves over.
    std::map<QString, int> ultimo;
    for (int n = 0; n < c.Itens.size(); ++n) {
        if (!c.Itens[n].Cancelado)
            ultimo[c.Itens[n].Totalizador] = n;
    }
    for (int n = 0; n < c.Itens.size(); ++n) {
        const ItemCupom &i = c.Itens[n];
        // Kept in the list with value 0, so the records can still show the cancelled item without
        // adding to a sum.
        if (i.Cancelado) {
            itens << ItemFiscal{&c, &i, 0};
            continue;
        }
        const double base = vendido[i.Totalizador];
        // Items of 10.00 and 5.00 whose partial went down to 14.00: the first gets 14.00 * 10.00 /
        // 15.00 = 9.33, and the last takes the rest, 4.67. The values thus add up to the partial
        // to the cent.
        double v = base > 0 ? Arred(c.Parciais.at(i.Totalizador) * i.Liquido / base) : 0;
        if (ultimo[i.Totalizador] == n)
            v = restante[i.Totalizador];
        restante[i.Totalizador] = Arred(restante[i.Totalizador] - v);
        itens << ItemFiscal{&c, &i, v};
    }
    return itens;
}

} // namespace

int SimulatedFiscalPrinter::GeraRegistrosCAT52MFDEx(const QString &arquivoMFD, const QString &dia,
                                                    QString &arquivoGerado)
{
    return Executa(false, [&](Operacao &op) {
        const QDate data = QDate::fromString(dia.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid() || arquivoMFD.trimmed().isEmpty())
            Invalido();
        // Needed because LeFita would read a missing file as an empty tape and the answer would be
        // "no data" instead of a file error.
        if (!QFileInfo::exists(arquivoMFD))
            ErroDeArquivo();
        QStringList linhas;
        if (!LeFita(
                arquivoMFD, [data](const QDate &d, int) { return d == data; }, linhas))
            ErroDeArquivo();
        if (linhas.isEmpty())
            Recusa(ErroECF::SemDados);
        const QString serie = op.E.NumeroSerie.trimmed();
        // With serial SIMULADOR00000000001 and the day 10/05/2024 the name becomes
        // "SIMULADOR00000000001_20240510.txt".
        const QString nome = serie + QLatin1Char('_') + data.toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral(".txt");
        const QString caminho = QDir(pasta_).filePath(QStringLiteral("cat52/") + nome);
        // The heading goes in only after the test for an empty selection, which it would otherwise
        // defeat. The tape lines follow it with their time and COO still in front.
        linhas.prepend(QStringLiteral("CAT52|") + serie + QLatin1Char('|') +
                       data.toString(QStringLiteral("yyyyMMdd")));
        if (!SalvaArquivo(caminho, TextoFiscal(linhas)))
            ErroDeArquivo();
        // Set once the file is in place, so on failure the caller's text stays as it was.
        arquivoGerado = caminho;
    });
}

int SimulatedFiscalPrinter::ArquivoMFD(const QDate &inicio, const QDate &fim,
                                       const QString &arquivo, FinalidadeArquivoMFD finalidade,
                                       const QString &cfop)
{
    return Executa(false, [&](Operacao &op) {
        const Estado &e = op.E;
        if (!inicio.isValid() || !fim.isValid() || fim < inicio || arquivo.trimmed().isEmpty())
            Invalido();
        if (finalidade != FinalidadeArquivoMFD::Sintegra &&
            finalidade != FinalidadeArquivoMFD::Sped)
            Invalido();
        // Must not change after loading: the lists, the ItemFiscal entries and the product map
        // below all hold pointers into it.
        std::map<int, Cupom> cupons;
        if (!LeCupons(ArquivoCupons(), cupons))
            ErroDeArquivo();
        // Coupons get into the file only through the COO range of a reduction in the period. Sales
        // of a day not yet closed therefore do not appear.
        QList<const Reducao *> reducoes;
        for (const Reducao &r : e.Reducoes) {
            if (r.Data >= inicio && r.Data <= fim)
                reducoes << &r;
        }
        // The coupons of a reduced day, in COO order.
        auto cuponsDoDia = [&cupons](const Reducao &r) {
            QList<const Cupom *> lista;
            for (const auto &[coo, c] : cupons) {
                if (coo >= r.COOInicial && coo <= r.COOFinal)
                    lista << &c;
            }
            return lista;
        };

        QStringList linhas;
        if (finalidade == FinalidadeArquivoMFD::Sintegra) {
            // The records of this branch are laid out for 126 characters each, with blanks at the
            // end filling what the fields leave. Widening a field means taking the same number
            // from those blanks.
            const QString serie = Texto(e.NumeroSerie, 20);
            // By month, then by product and tax situation: quantity, value and tax base. Filled
            // alongside the daily map and written after the last day.
            std::map<QString, std::map<QString, std::array<double, 3>>> mes; // 60R
            std::map<QString, const ItemCupom *> produtos;                   // 75, by code
            for (const Reducao *r : reducoes) {
                const QString data = r->Data.toString(QStringLiteral("yyyyMMdd"));
                linhas << QStringLiteral("60M") + data + serie + QStringLiteral("0012D") +
                              Numero(r->COOInicial) + Numero(r->COOFinal) + Numero(r->CRZ) +
                              Numero(r->CRO, 3) + Digitos(r->VendaBruta, 2, 16) +
                              Digitos(r->GTFinal, 2, 16) + QString(37, QLatin1Char(' '));
                auto a60 = [&](const QString &st, double v) {
                    linhas << QStringLiteral("60A") + data + serie + Texto(st, 4) +
                                  Digitos(v, 2, 12) + QString(79, QLatin1Char(' '));
                };
                for (const auto &[chave, valor] : r->Parciais) {
                    // A totalizer that cancellations have brought back to zero gets no line.
                    if (!Zero(valor))
                        a60(StAliq(chave), valor);
                }
                if (r->Cancelamentos > 0)
                    a60(QStringLiteral("CANC"), r->Cancelamentos);
                if (r->Descontos > 0)
                    a60(QStringLiteral("DESC"), r->Descontos);
                std::map<QString, std::array<double, 3>> dia; // 60D: product|st -> qtde, valor, bc
                for (const Cupom *c : cuponsDoDia(*r)) {
                    for (const ItemFiscal &f : ItensFiscais(*c)) {
                        // On a cancelled coupon each item counts as cancelled, whatever its own
                        // flag says.
                        const bool cancelado = c->Cancelado || f.Item->Cancelado;
                        const QString st =
                            cancelado ? QStringLiteral("CANC") : StAliq(f.Item->Totalizador);
                        const double aliq = cancelado ? 0 : AliquotaDe(f.Item->Totalizador);
                        // ItensFiscais gives 0 for an item cancelled on its own, so for
                        // cancellations the value comes from the item itself.
                        const double valor = cancelado ? f.Item->Liquido : f.Valor;
                        const double bc = aliq > 0 ? valor : 0;
                        // Stands before the skip of cancelled items, as these appear in a 60I line
                        // too and need their 75 record. emplace keeps the first entry, so a code
                        // sold under several descriptions is described by its first sale.
                        produtos.emplace(f.Item->Codigo, f.Item);
                        linhas << QStringLiteral("60I") + data + serie + QStringLiteral("2D") +
                                      Numero(c->COO) + Numero(f.Item->Numero, 3) +
                                      Texto(f.Item->Codigo, 14) +
                                      Digitos(f.Item->Quantidade, 3, 13) + Digitos(valor, 2, 13) +
                                      Digitos(bc, 2, 12) + Texto(st, 4) +
                                      Digitos(Arred(bc * aliq / 100), 2, 12) +
                                      QString(16, QLatin1Char(' '));
                        // Cancelled items are listed but must not enter the daily and monthly
                        // sums.
                        if (cancelado)
                            continue;
                        // Both parts have a fixed width, so the code and the tax situation can be
                        // cut out again at position 14.
                        const QString chave = Texto(f.Item->Codigo, 14) + Texto(st, 4);
                        // Adds the item to the day and to the month in one pass. The index
                        // operator starts a new entry with three zeros.
                        for (auto *acumulado :
                             {&dia[chave],
                              &mes[r->Data.toString(QStringLiteral("MMyyyy"))][chave]}) {
                            (*acumulado)[0] += f.Item->Quantidade;
                            (*acumulado)[1] = Arred((*acumulado)[1] + valor);
                            (*acumulado)[2] = Arred((*acumulado)[2] + bc);
                        }
                    }
                }
                for (const auto &[chave, v] : dia) {
                    // Recovers the rate from the key: "1700" gives 17, while "I" or "ISS" is no
                    // number and gives 0. The tax is worked out on the summed base, so it can
                    // differ by cents from the sum over the 60I lines.
                    const double aliq = chave.mid(14).trimmed().toInt() / 100.0;
                    linhas << QStringLiteral("60D") + data + serie + chave.left(14) +
                                  Digitos(v[0], 3, 13) + Digitos(v[1], 2, 16) +
                                  Digitos(v[2], 2, 16) + chave.mid(14) +
                                  Digitos(Arred(v[2] * aliq / 100), 2, 13) +
                                  QString(19, QLatin1Char(' '));
                }
            }
            for (const auto &[mesAno, produtos] : mes) {
                for (const auto &[chave, v] : produtos) {
                    linhas << QStringLiteral("60R") + mesAno + chave.left(14) +
                                  Digitos(v[0], 3, 13) + Digitos(v[1], 2, 16) +
                                  Digitos(v[2], 2, 16) + chave.mid(14) +
                                  QString(54, QLatin1Char(' '));
                }
            }
            // The products of the items above: NCM, IPI, base reduction and ST base unknown to
            // the printer, in zeros.
            const QString periodo = inicio.toString(QStringLiteral("yyyyMMdd")) +
                                    fim.toString(QStringLiteral("yyyyMMdd"));
            // One record per product for the whole period, however many days it was sold on.
            for (const auto &[codigo, item] : produtos) {
                linhas << QStringLiteral("75") + periodo + Texto(codigo, 14) +
                              QString(8, QLatin1Char('0')) + Texto(item->Descricao, 53) +
                              Texto(item->Unidade, 6) + Numero(0, 5) +
                              Digitos(AliquotaDe(item->Totalizador), 2, 4) + Numero(0, 5) +
                              Numero(0, 13);
            }
        } else {
            // The filter works on items: it limits C425, C460, C470 and C490. The totals in C420
            // come from the reduction and stay complete.
            const QString filtro = cfop.trimmed();
            // The heading stands once before all days and is left out when the period has none.
            if (!reducoes.isEmpty())
                linhas << QStringLiteral("|C400|2D|") + Modelo() + QLatin1Char('|') +
                              e.NumeroSerie + QStringLiteral("|001|");
            for (const Reducao *r : reducoes) {
                const QString data = r->Data.toString(QStringLiteral("ddMMyyyy"));
                linhas << QStringLiteral("|C405|") + data + QLatin1Char('|') +
                              QString::number(r->CRO) + QLatin1Char('|') + QString::number(r->CRZ) +
                              QLatin1Char('|') + QString::number(r->COOFinal) + QLatin1Char('|') +
                              Sped(r->GTFinal) + QLatin1Char('|') + Sped(r->VendaBruta) +
                              QLatin1Char('|');
                linhas << QStringLiteral("|C410|0,00|0,00|");
                // Items of the day's valid coupons, for C425 and C490.
                QList<ItemFiscal> vendidos;
                // Walked twice: first for the items of valid coupons, which the product and
                // summary records need, then for the coupon records, where cancelled ones appear
                // as well.
                const QList<const Cupom *> doDia = cuponsDoDia(*r);
                for (const Cupom *c : doDia) {
                    if (c->Cancelado)
                        continue;
                    for (const ItemFiscal &f : ItensFiscais(*c)) {
                        if (!f.Item->Cancelado &&
                            (filtro.isEmpty() || CfopDe(f.Item->Totalizador) == filtro))
                            vendidos << f;
                    }
                }
                auto c420 = [&linhas](const QString &codigo, double valor, const QString &nr) {
                    linhas << QStringLiteral("|C420|") + codigo + QLatin1Char('|') + Sped(valor) +
                                  QLatin1Char('|') + nr + QStringLiteral("||");
                };
                for (const auto &[chave, valor] : r->Parciais) {
                    if (Zero(valor))
                        continue;
                    // Rate codes have seven characters and I1, F1 and N1 only two. Just the former
                    // carry an index, so "02T1800" gives "2" and the others leave the field empty.
                    const bool tributado = chave.size() == 7;
                    c420(chave, valor,
                         tributado ? QString::number(chave.left(2).toInt()) : QString());
                    // Summed within one totalizer, because the C425 lines have to stand right
                    // below the C420 they belong to. The unit written is that of the last sale
                    // seen.
                    std::map<QString, std::pair<double, double>> produtos;
                    std::map<QString, QString> unidades;
                    for (const ItemFiscal &f : vendidos) {
                        if (f.Item->Totalizador != chave)
                            continue;
                        auto &p = produtos[f.Item->Codigo];
                        p.first += f.Item->Quantidade;
                        p.second = Arred(p.second + f.Valor);
                        unidades[f.Item->Codigo] = f.Item->Unidade;
                    }
                    for (const auto &[codigo, p] : produtos)
                        linhas << QStringLiteral("|C425|") + codigo + QLatin1Char('|') +
                                      SpedQtde(p.first) + QLatin1Char('|') + unidades[codigo] +
                                      QLatin1Char('|') + Sped(p.second) +
                                      QStringLiteral("|0,00|0,00|");
                }
                if (r->Cancelamentos > 0)
                    c420(QStringLiteral("Can-T"), r->Cancelamentos, QString());
                if (r->Descontos > 0)
                    c420(QStringLiteral("DT"), r->Descontos, QString());
                if (r->Acrescimos > 0)
                    c420(QStringLiteral("AT"), r->Acrescimos, QString());
                for (const Cupom *c : doDia) {
                    const QList<ItemFiscal> itens = ItensFiscais(*c);
                    QList<ItemFiscal> doCfop;
                    for (const ItemFiscal &f : itens) {
                        if (filtro.isEmpty() || CfopDe(f.Item->Totalizador) == filtro)
                            doCfop << f;
                    }
                    // A coupon without an item of the wanted CFOP is left out altogether. With no
                    // filter this affects only a coupon that has no items.
                    if (doCfop.isEmpty())
                        continue;
                    // A cancelled coupon shows its number only, with the other fields empty and no
                    // item lines.
                    if (c->Cancelado) {
                        linhas << QStringLiteral("|C460|2D|02|") + QString::number(c->COO) +
                                      QStringLiteral("|||||||");
                        continue;
                    }
                    linhas << QStringLiteral("|C460|2D|00|") + QString::number(c->COO) +
                                  QLatin1Char('|') + c->Data.toString(QStringLiteral("ddMMyyyy")) +
                                  QLatin1Char('|') + Sped(c->Total()) +
                                  QStringLiteral("|0,00|0,00|") + c->CpfCnpj + QLatin1Char('|') +
                                  c->Nome + QLatin1Char('|');
                    for (const ItemFiscal &f : doCfop) {
                        const ItemCupom &i = *f.Item;
                        // A cancelled item gives its quantity in both quantity fields, as sold and
                        // as cancelled, and its value is the 0 set by ItensFiscais.
                        linhas << QStringLiteral("|C470|") + i.Codigo + QLatin1Char('|') +
                                      SpedQtde(i.Quantidade) + QLatin1Char('|') +
                                      SpedQtde(i.Cancelado ? i.Quantidade : 0) + QLatin1Char('|') +
                                      i.Unidade + QLatin1Char('|') + Sped(f.Valor) +
                                      QLatin1Char('|') + Cst(i.Totalizador) + QLatin1Char('|') +
                                      (filtro.isEmpty() ? CfopDe(i.Totalizador) : filtro) +
                                      QLatin1Char('|') + Sped(AliquotaDe(i.Totalizador)) +
                                      QStringLiteral("|0,00|0,00|");
                    }
                }
                // C490: the day's sales by tax situation, CFOP and rate.
                std::map<QString, double> analitico;
                for (const ItemFiscal &f : vendidos) {
                    // The key is already the three output fields joined by bars, so it is written
                    // as it stands, and its third part is read back below as the rate.
                    const QString chave =
                        Cst(f.Item->Totalizador) + QLatin1Char('|') +
                        (filtro.isEmpty() ? CfopDe(f.Item->Totalizador) : filtro) +
                        QLatin1Char('|') + Sped(AliquotaDe(f.Item->Totalizador));
                    analitico[chave] = Arred(analitico[chave] + f.Valor);
                }
                for (const auto &[chave, valor] : analitico) {
                    const double aliq = StrToFloat(chave.section(QLatin1Char('|'), 2));
                    const double bc = aliq > 0 ? valor : 0;
                    linhas << QStringLiteral("|C490|") + chave + QLatin1Char('|') + Sped(valor) +
                                  QLatin1Char('|') + Sped(bc) + QLatin1Char('|') +
                                  Sped(Arred(bc * aliq / 100)) + QStringLiteral("||");
                }
            }
        }
        // A period without reductions still gives a file, which is then empty.
        if (!SalvaArquivo(arquivo, TextoFiscal(linhas)))
            ErroDeArquivo();
    });
}

// Gives the COO of the last document of whatever kind, not only of a coupon, as six digits.
int SimulatedFiscalPrinter::NumeroCupom(QString &coo)
{
    return Executa(false, [&](Operacao &op) { coo = Numero(op.E.COO); });
}

int SimulatedFiscalPrinter::NumeroSerie(QString &serie)
{
    return Executa(false, [&](Operacao &op) { serie = op.E.NumeroSerie; });
}

// The structure is filled only when the command is accepted, so the return code has to be looked
// at before the values are used.
int SimulatedFiscalPrinter::Contadores(ContadoresECF &contadores)
{
    return Executa(false, [&](Operacao &op) {
        const Estado &e = op.E;
        contadores.COO = e.COO;
        contadores.CCF = e.CCF;
        contadores.GNF = e.GNF;
        contadores.CFC = e.CFC;
        contadores.CRO = e.CRO;
        contadores.CRZ = e.CRZ;
        contadores.GT = e.GT;
        contadores.VendaBrutaDia = e.VendaBruta;
        contadores.CancelamentosDia = e.Cancelamentos;
        contadores.DescontosDia = e.Descontos;
        contadores.AcrescimosDia = e.Acrescimos;
        contadores.DataMovimento = e.DataMovimento;
        contadores.DataUltimaReducaoZ = e.DataUltimaReducao;
    });
}

int SimulatedFiscalPrinter::VerificaTotalizadoresParciais(QString &totais)
{
    return Executa(false, [&](Operacao &op) {
        const Estado &e = op.E;
        // Amount in cents with 14 digits and no separator: 12.34 gives "00000000001234".
        auto campo = [](double v) { return Numero(int(std::llround(v * 100)), 14); };
        // Looks the key up without inserting it, since the state is constant here; a totalizer
        // without sales counts as 0.
        auto parcial = [&e](const QString &chave) {
            const auto it = e.Parciais.find(chave);
            return it == e.Parciais.end() ? 0.0 : it->second;
        };
        QString t;
        // One field for each possible index, with zeros where no rate is programmed, so a rate's
        // place depends on its index alone: index 03 starts at offset 28. With the six totals
        // after the rates the text has 22 x 14 = 308 digits.
        for (int i = 1; i <= MaxAliquotas; ++i) {
            double v = 0;
            for (const AliquotaECF &a : e.Aliquotas) {
                if (a.Indice == Numero(i, 2))
                    v = parcial(CodigoTotalizador(a));
            }
            t += campo(v);
        }
        t += campo(parcial(TotIsento)) + campo(parcial(TotSubstituicao)) +
             campo(parcial(TotNaoIncidencia)) + campo(e.Cancelamentos) + campo(e.Descontos) +
             campo(e.Acrescimos);
        totais = t;
    });
}

int SimulatedFiscalPrinter::Aliquotas(QList<AliquotaECF> &aliquotas)
{
    return Executa(false, [&](Operacao &op) { aliquotas = op.E.Aliquotas; });
}

int SimulatedFiscalPrinter::ProgramaAliquota(double valor, QChar tipo, const QString &posicao)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        const QChar t = tipo.toUpper();
        if (t != QLatin1Char('T') && t != QLatin1Char('S'))
            Invalido();
        if (!(valor > 0) || valor >= 100)
            Invalido(ErroECF::ValorInvalido);
        op.NenhumDocumentoAberto();
        // Rates can be added only while no fiscal day is open, that is after a reduction and
        // before the next document that opens a day.
        if (e.DataMovimento.isValid())
            Recusa(ErroECF::ProgramacaoAposReducaoZ);
        for (const AliquotaECF &a : e.Aliquotas) {
            // The same rate may exist once as T and once as S; only the same type with the same
            // value is a duplicate.
            if (a.Tipo == t && std::fabs(a.Valor - valor) < 0.005)
                Recusa(ErroECF::AliquotaJaProgramada);
        }
        // Leaves at least one index free, so the search further down always finds one.
        if (e.Aliquotas.size() >= MaxAliquotas)
            Recusa(ErroECF::AliquotasLotadas,
                   StatusBitECF::AliquotasLotadas | StatusBitECF::ComandoNaoExecutado);
        QString indice;
        if (!posicao.trimmed().isEmpty()) {
            indice = Indice(posicao, MaxAliquotas);
            if (indice.isEmpty())
                Invalido();
        }
        auto ocupado = [&e](const QString &i) {
            return std::any_of(e.Aliquotas.begin(), e.Aliquotas.end(),
                               [&i](const AliquotaECF &a) { return a.Indice == i; });
        };
        if (!indice.isEmpty() && ocupado(indice))
            Recusa(ErroECF::AliquotaJaProgramada);
        // Runs only when no position was asked for and takes the lowest free index: with 01 to 04
        // in use the new rate becomes 05.
        for (int i = 1; indice.isEmpty() && i <= MaxAliquotas; ++i) {
            if (!ocupado(Numero(i, 2)))
                indice = Numero(i, 2);
        }
        e.Aliquotas.append(AliquotaECF{indice, t, Arred(valor)});
        // Indexes are two digits with a leading zero, so sorting them as text gives the order of
        // the numbers.
        std::sort(e.Aliquotas.begin(), e.Aliquotas.end(),
                  [](const AliquotaECF &a, const AliquotaECF &b) { return a.Indice < b.Indice; });
    });
}

int SimulatedFiscalPrinter::FormasPagamento(QList<FormaPagamentoECF> &formas)
{
    return Executa(false, [&](Operacao &op) { formas = op.E.Formas; });
}

int SimulatedFiscalPrinter::ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado,
                                                   const QString &posicao)
{
    return Executa(true, [&](Operacao &op) {
        Estado &e = op.E;
        // Cut to 16 characters before the comparison below, so two names that differ only after
        // the 16th count as the same method.
        const QString d = descricao.trimmed().left(16);
        if (d.isEmpty())
            Invalido();
        // Unlike a tax rate, a payment method may be added during a fiscal day, as long as no
        // document is open.
        op.NenhumDocumentoAberto();
        for (const FormaPagamentoECF &f : e.Formas) {
            if (f.Descricao.compare(d, Qt::CaseInsensitive) == 0)
                Recusa(ErroECF::FormaPagamentoJaProgramada);
        }
        if (e.Formas.size() >= MaxFormas)
            Recusa(ErroECF::FormasPagamentoLotadas);
        QString indice;
        if (!posicao.trimmed().isEmpty()) {
            indice = Indice(posicao, MaxFormas);
            if (indice.isEmpty())
                Invalido();
            if (e.Forma(indice))
                Recusa(ErroECF::FormaPagamentoJaProgramada);
        }
        // As with the rates, the lowest free index is used when no position is given; the size
        // test above makes sure there is one.
        for (int i = 1; indice.isEmpty() && i <= MaxFormas; ++i) {
            if (!e.Forma(Numero(i, 2)))
                indice = Numero(i, 2);
        }
        e.Formas.append(FormaPagamentoECF{indice, d, permiteVinculado, 0});
        std::sort(e.Formas.begin(), e.Formas.end(),
                  [](const FormaPagamentoECF &a, const FormaPagamentoECF &b) {
                      return a.Indice < b.Indice;
                  });
    });
}

// Prints nothing, so it also works without paper. The flag stays up until FechaGaveta, and a
// second call changes nothing.
int SimulatedFiscalPrinter::AcionaGaveta()
{
    return Executa(true, [&](Operacao &op) { op.E.GavetaAberta = true; });
}

int SimulatedFiscalPrinter::VerificaEstadoGaveta(int &estado)
{
    return Executa(false, [&](Operacao &op) {
        estado = op.E.GavetaAberta ? EstadoGaveta::Aberta : EstadoGaveta::Fechada;
    });
}

// Works with the port closed as well. The next command loads the state again and then refuses
// whatever would print.
void SimulatedFiscalPrinter::SetSemPapel(bool semPapel)
{
    AlteraCondicao([semPapel](Estado &e) { e.SemPapel = semPapel; });
}

// Only shows as a bit in St1; commands go on printing.
void SimulatedFiscalPrinter::SetPoucoPapel(bool poucoPapel)
{
    AlteraCondicao([poucoPapel](Estado &e) { e.PoucoPapel = poucoPapel; });
}

// While this is set, commands and AbrePorta answer ImpressoraDesligada. The change itself does not
// go through Executa, so it can be taken back.
void SimulatedFiscalPrinter::SetDesligada(bool desligada)
{
    AlteraCondicao([desligada](Estado &e) { e.Desligada = desligada; });
}

// AbrePorta does not look at this flag: the port can be opened, and it is the commands after it
// that get the NAK.
void SimulatedFiscalPrinter::SetRespostaNak(bool nak)
{
    AlteraCondicao([nak](Estado &e) { e.Nak = nak; });
}

void SimulatedFiscalPrinter::FechaGaveta()
{
    AlteraCondicao([](Estado &e) { e.GavetaAberta = false; });
}

void SimulatedFiscalPrinter::SetNumeroSerie(const QString &serie)
{
    // Twenty characters is also the width ArquivoMFD gives the number in its records, so a longer
    // one would be cut there.
    const QString s = serie.trimmed().toUpper();
    if (s.isEmpty() || s.size() > 20)
        throw EFiscalPrinter(TextoErroECF(ErroECF::ParametroInvalido),
                             RetornoECF::ParametroInvalido);
    AlteraCondicao([&s](Estado &e) {
        // Once COO has moved, documents with the old number are on the roll. Throwing from inside
        // the change keeps AlteraCondicao from saving anything.
        if (e.COO > 0)
            throw EFiscalPrinter(
                QStringLiteral("O número de série só pode ser definido antes do primeiro "
                               "documento."));
        e.NumeroSerie = s;
    });
}
