/*
 * Imports the fixed-width Sintegra text a fiscal printer produces into one table per record type,
 * and brings a printer's months up to date. A table of field positions drives it: the insert
 * statements are derived from it once, and each line is cut and converted by it. Column names and
 * values are matched by position alone, in the order file id, fields, flags, which the
 * definitions, the inserts and the record writers must all keep. The import of pending months has
 * the printer write a file for each month in turn, which is then read inside a savepoint. The last
 * part prepares the company's texts, cut to fixed widths.
 */
#include "pos/SintegraECF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/system/ECF.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/PgLink.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "pos/LoteLinhasECF.h"
#include "sales/GravacaoPVVarejo.h"

#include <QDir>
#include <QFile>

#include <array>
#include <vector>

namespace {

// The values index the definitions and the inserts, so both arrays must keep this order, and the
// count has to stay last.
enum TRegistroSintegra : int { R60M, R60A, R60D, R60I, R60R, R75, QtdeRegistrosSintegra };

// How a field's characters become its column's value.
enum class TConversao {
    Inteiro,      // digits, strictly
    InteiroOu,    // an integer, Parametro when not one
    Real,         // a number divided by Parametro, 0 when not one
    Aliquota,     // a number divided by 100, 12.00 when not one
    Texto,        // as it stands
    TextoAparado, // without surrounding blanks
    Data,         // yyyymmdd, strictly
};

// Parametro depends on the conversion: the fallback for InteiroOu, the divisor for Real. A Real
// field must give one, since the default 0 would be divided by.
struct TCampoSintegra
{
    const char *Coluna; // after the table's name and "_"
    int Inicio;         // 1-based
    int Tamanho;
    TConversao Conversao;
    int Parametro = 0;
};

// The columns every record but 75 starts with.
#define ORV_CAMPOS_60(serie)                                                                       \
    {"tip", 1, 2, TConversao::InteiroOu, 60}, {"subtip", 3, 1, TConversao::Texto},                 \
        {"dtemi", 4, 8, TConversao::Data},                                                         \
    {                                                                                              \
        "numserie", 12, 20, TConversao::Texto                                                      \
    }

// The order of Campos and then Marcas is the order of the insert's parameters; a flag added here
// needs its value appended by the record's writer at the same place.
struct TDefinicaoSintegra
{
    const char *Codigo;
    const char *Tabela;
    std::vector<TCampoSintegra> Campos;
    std::vector<const char *> Marcas; // flag columns after the fields, set by the record's writer
};

// In each record a field starts where the one before it ends: numserie at 12 with 20 characters is
// followed by a field at 32. Changing one size therefore moves every later start. The array is
// built on first use and shared from then on.
const std::array<TDefinicaoSintegra, QtdeRegistrosSintegra> &DefinicoesSintegra()
{
    using C = TConversao;
    static const std::array<TDefinicaoSintegra, QtdeRegistrosSintegra> definicoes{{
        {"60M",
         "sint60m",
         {ORV_CAMPOS_60(),
          {"numordem", 32, 3, C::Inteiro},
          {"modelodocfiscal", 35, 2, C::Texto},
          {"contadoridia", 37, 6, C::Inteiro},
          {"contadorfdia", 43, 6, C::Inteiro},
          {"contadorz", 49, 6, C::Inteiro},
          {"contadorreinicio", 55, 3, C::Inteiro},
          {"valorvendabruta", 58, 16, C::Real, 100},
          {"totalgeral", 74, 16, C::Real, 100}},
         {}},
        {"60A",
         "sint60a",
         {ORV_CAMPOS_60(), {"staliq", 32, 4, C::Aliquota}, {"totalparcial", 36, 12, C::Real, 100}},
         {"excluido", "isento"}},
        {"60D",
         "sint60d",
         {ORV_CAMPOS_60(),
          {"codpro", 32, 14, C::Texto},
          {"qtde", 46, 13, C::Real, 1000},
          {"valor", 59, 16, C::Real, 100},
          {"bcicms", 75, 16, C::Real, 100},
          {"staliq", 91, 4, C::Aliquota},
          {"vicms", 95, 13, C::Real, 100}},
         {}},
        {"60I",
         "sint60i",
         {ORV_CAMPOS_60(),
          {"modelodocfiscal", 32, 2, C::Texto},
          {"numordem", 34, 6, C::Inteiro},
          {"numitem", 40, 3, C::Inteiro},
          {"codpro", 43, 14, C::Texto},
          {"qtde", 57, 13, C::Real, 1000},
          {"valor", 70, 13, C::Real, 100},
          {"bcicms", 83, 12, C::Real, 100},
          {"staliq", 95, 4, C::Aliquota},
          {"vicms", 99, 12, C::Real, 100}},
         {"excluido"}},
        {"60R",
         "sint60r",
         {{"tip", 1, 2, C::InteiroOu, 60},
          {"subtip", 3, 1, C::Texto},
          {"mes", 4, 2, C::Inteiro},
          {"ano", 6, 4, C::Inteiro},
          {"codpro", 10, 14, C::Texto},
          {"qtde", 24, 13, C::Real, 1000},
          {"valor", 37, 16, C::Real, 100},
          {"bcicms", 53, 16, C::Real, 100},
          {"staliq", 69, 4, C::Aliquota}},
         {}},
        {"75",
         "sint75",
         {{"tip", 1, 2, C::InteiroOu, 75},
          {"dti", 3, 8, C::Data},
          {"dtf", 11, 8, C::Data},
          {"codpro", 19, 14, C::TextoAparado},
          {"codncm", 33, 8, C::Texto},
          {"desc", 41, 53, C::Texto},
          {"un", 94, 6, C::TextoAparado},
          {"aliqipi", 100, 5, C::Real, 100},
          {"aliqicms", 105, 4, C::Real, 100},
          {"percredbcicms", 109, 5, C::Real, 100},
          {"bcicmsst", 114, 13, C::Real, 100}},
         {}},
    }};
    return definicoes;
}

#undef ORV_CAMPOS_60

// A record's insert: its key drawn from the table's sequence, every other column named.
struct TInsercaoSintegra
{
    QByteArray Texto;
    QStringList Colunas; // the parameters' columns: file id, fields, flags
};

// For sint60a the columns are the file id, six fields and two flags, giving $1 to $9. The id
// column is named apart and filled by nextval, so it takes no parameter number.
const std::array<TInsercaoSintegra, QtdeRegistrosSintegra> &InsercoesSintegra()
{
    static const std::array<TInsercaoSintegra, QtdeRegistrosSintegra> insercoes = [] {
        std::array<TInsercaoSintegra, QtdeRegistrosSintegra> r;
        for (int i = 0; i < QtdeRegistrosSintegra; ++i) {
            const TDefinicaoSintegra &def = DefinicoesSintegra()[i];
            const QString tabela = QString::fromLatin1(def.Tabela);
            const QString prefixo = tabela + QLatin1Char('_');
            r[i].Colunas << prefixo + QStringLiteral("arqid");
            for (const TCampoSintegra &c : def.Campos)
                r[i].Colunas << prefixo + QLatin1String(c.Coluna);
            for (const char *m : def.Marcas)
                r[i].Colunas << prefixo + QLatin1String(m);
            QStringList parametros;
            for (int p = 1; p <= r[i].Colunas.size(); ++p)
                parametros << QStringLiteral("$") + QString::number(p);
            r[i].Texto =
                (QStringLiteral("insert into ") + tabela + QStringLiteral(" (") + prefixo +
                 QStringLiteral("id, ") + r[i].Colunas.join(QStringLiteral(", ")) +
                 QStringLiteral(") values (nextval('seq_") + tabela + QStringLiteral("'), ") +
                 parametros.join(QStringLiteral(", ")) + QLatin1Char(')'))
                    .toUtf8();
        }
        return r;
    }();
    return insercoes;
}

// The length and digit test has to come first: it stops the condition before first(4) is applied
// to a shorter text, which that call does not allow. "20230231" passes it and is refused by
// TryEncodeDate, as February has no 31st.
QDate DataSintegra(const QString &coluna, QStringView texto)
{
    QDate data;
    bool digitos = texto.size() == 8;
    for (const QChar c : texto)
        digitos = digitos && c.isDigit();
    if (!digitos || !TryEncodeDate(texto.first(4).toInt(), texto.mid(4, 2).toInt(),
                                   texto.mid(6, 2).toInt(), data))
        RecusaCampoECF(coluna, texto, "não é uma data (aaaammdd)");
    return data;
}

// Positions are 1-based in the definitions and 0-based in mid, hence the subtraction. On a line
// that is too short mid gives what is left or an empty text: strict integers and dates then refuse
// the line, the other conversions go on with their fallback or the shortened text.
Variant Converte(const TCampoSintegra &campo, const QString &coluna, QStringView linha)
{
    const QStringView texto = linha.mid(campo.Inicio - 1, campo.Tamanho);
    switch (campo.Conversao) {
    case TConversao::Inteiro: {
        int v = 0;
        if (!TryStrToInt(texto.toString(), v))
            RecusaCampoECF(coluna, texto, "não é um número inteiro");
        return v;
    }
    case TConversao::InteiroOu:
        return StrToIntDef(texto.toString(), campo.Parametro);
    // Decimals are implied by the divisor: "0000000001500" with 1000 is a quantity of 1.5, and
    // with 100 it would be 15.00.
    case TConversao::Real:
        return StrToFloatDef(texto.toString(), 0) / campo.Parametro;
    // "1800" becomes 18.00. A text such as "CANC" or "I" is no number and becomes 1200 / 100 =
    // 12.00, so the stored rate alone does not show these cases; the flag columns do.
    case TConversao::Aliquota:
        return StrToFloatDef(texto.toString(), 1200) / 100;
    // Padding blanks are kept, which is why the search for the last imported month trims the
    // stored serial before comparing it.
    case TConversao::Texto:
        return texto.toString();
    case TConversao::TextoAparado:
        return texto.trimmed().toString();
    case TConversao::Data:
        return DataSintegra(coluna, texto);
    }
    return Variant();
}

// 60D and 60I: an ICMS not above zero with a base and a rate above zero is the rate on the
// base, cut to two decimals.
double ICMSCompletado(double vicms, double base, double aliquota)
{
    // A base of 10.55 at a rate of 18 gives 1.899, kept as 1.89. A value already above zero is
    // left as the printer gave it, even if the product differs.
    if (vicms > 0 || base <= 0 || aliquota <= 0)
        return vicms;
    return TruncaDecimais(2, aliquota / 100 * base);
}

QString MarcaSN(bool v)
{
    return v ? QStringLiteral("S") : QStringLiteral("N");
}

// The cut comes before the trim, so the width counts leading blanks, and a blank left at the cut
// is removed.
QString EmpresaSintegra(const QString &texto, int largura)
{
    return texto.left(largura).trimmed();
}

// The digits of a text read as a number, without leading zeros ("0" for none).
QString NumeroDosDigitos(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c.isDigit())
            digitos += c;
    }
    // One digit is always left: "000" becomes "0" and "0113344" becomes "113344".
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    return digitos.isEmpty() ? QStringLiteral("0") : digitos;
}

// Two dates of the same month give the same result, so the import compares months by comparing
// these.
QDate FimDoMes(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

} // namespace

// The state of one reading. Valores is refilled for each line and holds the file id, the fields
// and then the flags; its 20 reserved places cover the longest record, 60I, with 15 values.
struct TLeitorSintegraECF::Dados
{
    explicit Dados(TDatabase &banco) : Lote(banco) {}

    TLoteLinhasECF Lote;
    int Arquivo = 0;
    int Linha = 0;
    QVarLengthArray<Variant, 20> Valores;

    // The line's fields converted into Valores (after the file id); a refusal names the line,
    // the record and the field.
    void Converte(int registro, QStringView linha)
    {
        const TDefinicaoSintegra &def = DefinicoesSintegra()[registro];
        const QStringList &colunas = InsercoesSintegra()[registro].Colunas;
        Valores.clear();
        // The file id takes position 0, so field i belongs to column i + 1 in the loop below.
        Valores.append(Arquivo);
        try {
            for (size_t i = 0; i < def.Campos.size(); ++i)
                Valores.append(::Converte(def.Campos[i], colunas.at(qsizetype(i) + 1), linha));
        } catch (const Exception &e) {
            RecusaLinhaECF(Linha, QLatin1String(def.Codigo), e.Message());
        }
    }

    // The name must be a column of that record: for an unknown one indexOf gives -1, which is no
    // valid position. Use the reference before more values are appended, since growing the array
    // may move them.
    Variant &Valor(int registro, const char *coluna)
    {
        const QStringList &colunas = InsercoesSintegra()[registro].Colunas;
        return Valores[colunas.indexOf(QString::fromLatin1(DefinicoesSintegra()[registro].Tabela) +
                                       QLatin1Char('_') + QLatin1String(coluna))];
    }

    // Needs the line already converted, and a record with the columns vicms, bcicms and staliq,
    // which are 60D and 60I.
    void CompletaICMS(int registro)
    {
        Variant &vicms = Valor(registro, "vicms");
        vicms = ICMSCompletado(vicms.AsFloat(), Valor(registro, "bcicms").AsFloat(),
                               Valor(registro, "staliq").AsFloat());
    }

    // Called last for a line: Valores must by now have as many entries as the insert has columns,
    // flags included.
    void Insere(int registro)
    {
        const TInsercaoSintegra &insercao = InsercoesSintegra()[registro];
        Lote.Adiciona(insercao.Texto, insercao.Colunas, Valores.constData(), Valores.size(), Linha,
                      QLatin1String(DefinicoesSintegra()[registro].Codigo));
    }
};

TLeitorSintegraECF::TLeitorSintegraECF(TDatabase &banco) : d(std::make_unique<Dados>(banco)) {}

TLeitorSintegraECF::~TLeitorSintegraECF() = default;

// An empty text returns 0 without drawing a file id. Otherwise all rows of the text get the same
// new id, by which GravaArquivoSintegraECF can later delete them together.
int TLeitorSintegraECF::Le(QStringView texto)
{
    if (texto.isEmpty())
        return 0;
    d->Arquivo =
        RetornaValorSQL(QStringLiteral("select nextval('seq_sint_ecf_arqid')")).AsInteger();
    d->Linha = 0;
    ParaCadaLinhaECF(texto, [this](QStringView linha) {
        // Counted before the type is looked at, so lines of other types, which are skipped, still
        // count in the number a refusal names.
        ++d->Linha;
        // first needs at least as many characters as asked for, hence the minimum for short lines.
        // Type 75 is tested by its two characters because the third already belongs to its start
        // date.
        const QStringView tipo = linha.first(qMin<qsizetype>(3, linha.size()));
        if (tipo == QLatin1String("60M"))
            GravaSint60M(linha);
        else if (tipo == QLatin1String("60A"))
            GravaSint60A(linha);
        else if (tipo == QLatin1String("60D"))
            GravaSint60D(linha);
        else if (tipo == QLatin1String("60I"))
            GravaSint60I(linha);
        else if (tipo == QLatin1String("60R"))
            GravaSint60R(linha);
        else if (tipo.startsWith(QLatin1String("75")))
            GravaSint75(linha);
        d->Lote.EnviaSeCheio();
    });
    // Sends the rows left over since the last full batch; without it the end of the file would not
    // be stored.
    d->Lote.Envia();
    return d->Arquivo;
}

void TLeitorSintegraECF::GravaSint60M(QStringView linha)
{
    d->Converte(R60M, linha);
    d->Insere(R60M);
}

void TLeitorSintegraECF::GravaSint60A(QStringView linha)
{
    d->Converte(R60A, linha);
    // The rate's field (position 32) is read again from the line, because Converte has already
    // turned its text into a number. "CANC" gives the flags S and N, "I" with blanks gives N and
    // S, and "1800" gives N and N.
    const QStringView situacao = linha.mid(31, 4);
    const bool cancelado = situacao == QLatin1String("CANC");
    // The flags are appended in the order of Marcas, excluido before isento; swapped, each would
    // land in the other's column.
    d->Valores.append(MarcaSN(cancelado));
    d->Valores.append(
        MarcaSN(!cancelado && situacao.toString().remove(QLatin1Char(' ')) == QLatin1String("I")));
    d->Insere(R60A);
}

void TLeitorSintegraECF::GravaSint60D(QStringView linha)
{
    d->Converte(R60D, linha);
    d->CompletaICMS(R60D);
    d->Insere(R60D);
}

void TLeitorSintegraECF::GravaSint60I(QStringView linha)
{
    d->Converte(R60I, linha);
    d->CompletaICMS(R60I);
    // Position 95 of the line, the rate's field, read as text for the same reason as in 60A.
    d->Valores.append(MarcaSN(linha.mid(94, 4) == QLatin1String("CANC")));
    d->Insere(R60I);
}

void TLeitorSintegraECF::GravaSint60R(QStringView linha)
{
    d->Converte(R60R, linha);
    d->Insere(R60R);
}

void TLeitorSintegraECF::GravaSint75(QStringView linha)
{
    d->Converte(R75, linha);
    d->Insere(R75);
}

int GravaArquivoSintegraECF(const QString &arquivo, int substituida)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                            .arg(QDir::toNativeSeparators(arquivo), entrada.errorString()));
    // Decoded from a single-byte character set, so each byte is one character and the field
    // positions hold even where there are accents.
    const QString texto = FromWindows1252(entrada.readAll());
    entrada.close();
    // The deletion of the replaced file and the new rows stand or fall together: a refused line
    // leaves before the confirmation, and the old rows remain. The file is read beforehand, so one
    // that cannot be opened touches no table.
    TEscopoSavepoint bloco;
    if (substituida > 0) {
        TCommandBatch exclusao(dbvux());
        // Goes through the definitions, so a record type added there is deleted here without
        // further change.
        for (const TDefinicaoSintegra &def : DefinicoesSintegra())
            exclusao.Add(
                QStringLiteral("delete from %1 where %1_arqid = :0").arg(QLatin1String(def.Tabela)),
                VarArrayOf({substituida}));
        exclusao.Execute();
    }
    const int id = TLeitorSintegraECF(dbvux()).Le(texto);
    bloco.Confirmar();
    return id;
}

// Reduces a failure to false without passing on its reason. An abort is caught first and thrown
// on, so that it is not taken for a failed import.
bool CarregaArquivoSintegraECF(const QString &arquivo)
{
    try {
        GravaArquivoSintegraECF(arquivo);
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &) {
        return false;
    }
}

// The positions in c are those of the select in DadosEmpresaSintegraECF; position 6, the state, is
// not used. Positions beyond the list read as empty, so even an empty list gives ten texts, with
// "0" for house number, postal code, telephone and fax. An area code "011" and a number
// "3344-5566" give "1133445566".
QStringList TextosEmpresaSintegraECF(const QStringList &c)
{
    const QString telefone = NumeroDosDigitos(c.value(8) + c.value(9)).right(12);
    const QString fax = NumeroDosDigitos(c.value(10) + c.value(11)).right(12);
    return {EmpresaSintegra(c.value(0), 35),
            EmpresaSintegra(c.value(1), 34),
            EmpresaSintegra(QString::number(StrToIntDef(c.value(2).trimmed(), 0)), 5),
            EmpresaSintegra(c.value(3), 22),
            EmpresaSintegra(c.value(4), 15),
            EmpresaSintegra(c.value(5), 30),
            EmpresaSintegra(NumeroDosDigitos(c.value(7)), 10),
            telefone,
            fax,
            EmpresaSintegra(c.value(12), 28)};
}

// The loop reads all 13 columns in select order, so a column added or moved there changes the
// positions TextosEmpresaSintegraECF relies on. The joins are inner: without a matching emp or mun
// row the list stays empty.
QStringList DadosEmpresaSintegraECF()
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select pardes,parrua,par_end_numero,par_end_complemento,parbai,mundes,"
                       "munufsigla,parcep,pardddfone,parfone,pardddfax,parfax,empcontato from par "
                       "join emp on parcod=:0 and parcod=empparcod join mun on parmuncod=muncod"),
        VarArrayOf({Sessao.CodigoEmpresa}));
    QStringList colunas;
    if (!q->Eof()) {
        for (int i = 0; i < 13; ++i)
            colunas << q->Fields(i).AsString();
    }
    return TextosEmpresaSintegraECF(colunas);
}

QString ArquivoSintegraECF()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("SINTECF.TXT"));
}

bool GeraArquivoSintegraECF(FiscalPrinter &ecf, int mes, int ano, const QString &arquivo)
{
    // The same path serves each month, so the old file is removed first; otherwise a failed
    // generation could leave the previous month's text to be imported.
    QFile::remove(arquivo);
    const QDate inicio(ano, mes, 1);
    if (!TrataRetornoBematech(
            ecf.ArquivoMFD(inicio, FimDoMes(inicio), arquivo, FinalidadeArquivoMFD::Sintegra))) {
        MostraMensagem(QStringLiteral("Ocorreu um erro na geração do relatório sintegra."),
                       MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

// The outcome goes into resultado as "T;" or "F;" and a text. When the printer cannot be opened or
// its serial not read, the function returns with resultado as the caller passed it.
void ImportaSintegraECFPendente(const QString &serie, QString &resultado, const QDate &mes)
{
    const QDateTime agora = DataHoraServidor();
    const QString arquivo = ArquivoSintegraECF();
    const QString ecfSerie = QStringLiteral("ECF = ") + serie;

    // The connected printer's serial, 15 characters as the library gives it.
    FiscalPrinter *ecf = nullptr;
    QString lida;
    try {
        ecf = &WorkstationFiscalPrinter();
        // A port that is already open is used as it is; opening is tried only when it is closed.
        if (!TrataRetornoBematech(ecf->PortaAberta() ? RetornoECF::Ok : ecf->AbrePorta()) ||
            !LeNumeroSerieECF(*ecf, lida))
            return;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    const QStringList series{lida.left(15)};

    // Compared with the server's clock, not the workstation's: May is accepted from the first
    // moment of June.
    if (!(MakeDateTime(FimDoMes(mes), QTime(23, 59, 59, 999)) < agora)) {
        resultado = QStringLiteral("F;A importação ocorre somente para mês finalizado!");
        return;
    }
    // The last month imported; a serial without rows starts at the chosen month.
    const std::unique_ptr<TQuery> ultima = AbreConsultaSQL(
        QStringLiteral("select max(sint60m_dtemi) from sint60m where btrim(sint60m_numserie) = "
                       "btrim(:0)"),
        VarArrayOf({serie}));
    // With a last stored date of 17 March and May chosen, importado is 31 March and the loop takes
    // April and May. Without rows it is the first day of the month before the chosen one, so the
    // loop takes the chosen month alone.
    QDate importado = ultima->Fields(0).IsNull() ? IncMonth(QDate(mes.year(), mes.month(), 1), -1)
                                                 : FimDoMes(ultima->Fields(0).AsDateTime().date());
    // A month already covered counts as success, and this is answered before the serial is
    // compared with the connected printer's.
    if (!(FimDoMes(importado) < FimDoMes(mes))) {
        resultado = QStringLiteral("T;") + ecfSerie + QStringLiteral(" - Movimento Já importado!");
        return;
    }
    if (!ConfereSerieECF(series, serie)) {
        resultado =
            QStringLiteral("F;") + ecfSerie + QStringLiteral(" - Não instalado nesta máquina!");
        return;
    }
    try {
        while (FimDoMes(importado) < FimDoMes(mes)) {
            // Steps from the first day of the month, which every month has, and then goes to the
            // end; stepping from a 31st would depend on how shorter months are handled.
            importado = FimDoMes(IncMonth(QDate(importado.year(), importado.month(), 1)));
            // A failed month ends the loop at once, so no later month is stored after a gap; that
            // matters because the next call resumes from the latest date found.
            if (!GeraArquivoSintegraECF(*ecf, importado.month(), importado.year(), arquivo)) {
                resultado = QStringLiteral("F;") + ecfSerie +
                            QStringLiteral(" - Problema geração do arquivo!");
                return;
            }
            if (!CarregaArquivoSintegraECF(arquivo)) {
                resultado = QStringLiteral("F;") + ecfSerie +
                            QStringLiteral(" - Problema na Importação do arquivo!");
                return;
            }
            resultado =
                QStringLiteral("T;") + ecfSerie + QStringLiteral(" - Importado Corretamente");
        }
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &) {
        resultado = QStringLiteral("F;") + ecfSerie + QStringLiteral(" - Problema na Importação");
    }
}
