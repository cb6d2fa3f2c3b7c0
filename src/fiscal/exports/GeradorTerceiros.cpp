/*
 * Writes a fixed-width text file of the parties found on the company's sale and purchase invoices
 * of a period. GeraArquivo runs the statement of SQLTerceiros, finds the result columns once
 * through TColunasTerceiros and passes each row to LinhaTerceiros, which lays out one line. The
 * statement already chooses between client and party data, so the C++ side only reshapes postal
 * codes, documents and municipality codes. The column pointers belong to the open query and follow
 * its cursor, so the query has to stay open until the last line is written.
 */
#include "fiscal/exports/GeradorTerceiros.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/exports/ValidadorTerceiros.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The widths in LinhaTerceiros, from the 3 of "TRC" to the 10 of the municipality code, add up to
// this number. A change to one field has to be balanced in another, usually in the blanks.
constexpr int LarguraTerceiros = 613;

// Accepts the ten ASCII digits only. QChar::isDigit would also accept digits of other scripts,
// which the arithmetic on '0' below cannot convert.
bool DigitoAscii(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The CEP as the layout writes it: its digits read as a number, "00000-000".
QString CEPTerceiros(const QString &cep)
{
    // A plain ASCII CEP, as they are stored, is read in place.
    qint64 valor = 0;
    int digitos = 0;
    bool ascii = true;
    for (const QChar c : cep) {
        // A single character outside ASCII sends the whole text to the slower path, which removes
        // accents before extracting the digits.
        ascii = ascii && c.unicode() < 0x80;
        if (DigitoAscii(c)) {
            valor = valor * 10 + (c.unicode() - '0');
            ++digitos;
        }
    }
    // "1310-100" is read as 1310100, padded to "01310100" and written as "01310-100". Text without
    // digits gives "00000-000".
    if (ascii && digitos <= 18) {
        char texto[24];
        const int tamanho = std::snprintf(texto, sizeof texto, "%08lld", qlonglong(valor));
        QString numero(tamanho + 1, Qt::Uninitialized);
        // `j` runs one place ahead of `i` once the dash is in, which is why the string was made
        // one character longer. Padding guarantees at least eight digits, so there are always some
        // before the dash.
        for (int i = 0, j = 0; i < tamanho; ++i, ++j) {
            if (i == tamanho - 3)
                numero[j++] = QLatin1Char('-');
            numero[j] = QLatin1Char(texto[i]);
        }
        return numero;
    }
    // Same result by way of QString: digits as a number, padded to eight places, with the dash
    // before the last three.
    const QString somenteDigitos = ExtraiDigitos(RemoveAcentos(cep, false, false));
    QString numero = QString::number(somenteDigitos.isEmpty() ? 0 : somenteDigitos.toLongLong());
    numero = numero.rightJustified(8, QLatin1Char('0'));
    return numero.insert(numero.size() - 3, QLatin1Char('-'));
}

// The municipality's IBGE code in plain decimal notation, without leading zeros (0 when empty).
QString IBGETerceiros(const QString &codigo)
{
    // Digits only, as the code is stored: the same text without its leading zeros.
    if (!codigo.isEmpty() && codigo.size() <= 15 &&
        std::all_of(codigo.begin(), codigo.end(), DigitoAscii)) {
        // "0035" becomes "35", and "000" becomes "0" instead of an empty text.
        qsizetype zeros = 0;
        while (zeros < codigo.size() && codigo[zeros] == QLatin1Char('0'))
            ++zeros;
        if (zeros == 0)
            return codigo;
        return zeros == codigo.size() ? QStringLiteral("0") : codigo.sliced(zeros);
    }
    // Empty, longer or non-digit text is read as a number instead. The 'f' format avoids an
    // exponent; a whole value has no decimals and another one has two, so 12.5 gives "12.50".
    const double valor = ExtraiValor(codigo);
    return QString::number(valor, 'f', valor == std::floor(valor) ? 0 : 2);
}

// The document's digits (the text itself when it has nothing else).
QString DigitosDocumento(const QString &documento)
{
    // An empty document passes the test and is returned as it is.
    return std::all_of(documento.begin(), documento.end(), DigitoAscii) ? documento
                                                                        : ExtraiDigitos(documento);
}

} // namespace

QString TGeradorTerceiros::CaminhoArquivo()
{
    // The name is fixed, so successive runs for the same desktop folder share one path.
    return QDir(PastaDesktop()).filePath(QStringLiteral("Terceiros.txt"));
}

QString TGeradorTerceiros::SQLTerceiros()
{
    // The municipality is the client's billing one, else the party's; the document decides the
    // personality by its digits.
    return QStringLiteral(
        "select length(regexp_replace(par.parcnpjcpf, '[^0-9]', '', 'g')) as digitos, "
        "par.parcnpjcpf, par.pardes, par.parfan, case when cli.cliparcod is null then "
        "par.parrua else cli.cliruaent end as rua, case when cli.cliparcod is null then "
        "par.parcep else cli.clicepent end as cep, case when cli.cliparcod is null then "
        "par.parbai else cli.clibaient end as bairro, mun.mundes, mun.muncod as codibgemun, "
        "mun.munufsigla as uf, cast(par.paranonasc as text) || cast(par.parmesnasc as text) || "
        "cast(par.pardianasc as text) as dtnasc, case when cli.cliparcod is null then "
        "par.parfone else cli.clifoneent end as fone, case when cli.cliparcod is null then "
        "par.parfax else cli.clifaxent end as fax, par.paremail, par.parwww, case when "
        "cli.cliparcod is null then par.parierg else cli.cli_ie_ent end as ierg, par.parierg, "
        "pais.paiscod as pais, pais.paiscodibge as paisibge from nf join par on nf.nfparcod = "
        "par.parcod join opnf on nf.nfopnfcod = opnf.opnfcod and opnf.opnfsta in ('GC', 'C') "
        "and opnf.opnftopnfcod in ('VE', 'CO') and opnf.opnfesp = 'NF' left join cli on "
        "cli.cliparcod = par.parcod left join mun on mun.muncod = case when cli.cliparcod is "
        "null then par.parmuncod else cli.climuncodcob end left join uf on uf.ufsigla = "
        "mun.munufsigla left join pais on pais.paiscod = uf.ufpaiscod where nf.nfcod > 0 and "
        "nf.nfempparcod = :empresa and cast(nf.nfdemi as date) between :inicio and :fim order "
        "by nf.nfcod");
}

namespace {

// The selection's columns, found once.
struct TColunasTerceiros
{
    explicit TColunasTerceiros(const TQuery &q)
    {
        // Pairs each member with its column name. In the list, `nome` is still the member; inside
        // the loop body it is the column name and hides the member. A new member needs a pair
        // here, or its pointer stays uninitialised.
        for (const auto &[campo, nome] :
             std::initializer_list<std::pair<const TField **, const char *>>{
                 {&digitos, "digitos"},
                 {&documento, "parcnpjcpf"},
                 {&nome, "pardes"},
                 {&fantasia, "parfan"},
                 {&rua, "rua"},
                 {&cep, "cep"},
                 {&bairro, "bairro"},
                 {&municipio, "mundes"},
                 {&uf, "uf"},
                 {&nascimento, "dtnasc"},
                 {&fone, "fone"},
                 {&fax, "fax"},
                 {&email, "paremail"},
                 {&site, "parwww"},
                 {&inscricao, "ierg"},
                 {&rg, "parierg"},
                 {&pais, "pais"},
                 {&paisIBGE, "paisibge"},
                 {&municipioIBGE, "codibgemun"}})
            *campo = &q.FieldByName(QLatin1String(nome));
    }
    // These are pointers into the query, not copies of values: the same object serves all the
    // rows, and it must not be used after the query is gone.
    const TField *digitos, *documento, *nome, *fantasia, *rua, *cep, *bairro, *municipio, *uf,
        *nascimento, *fone, *fax, *email, *site, *inscricao, *rg, *pais, *paisIBGE, *municipioIBGE;
};

// The line of the selection's current row.
TLinhaFiscal LinhaTerceiros(const TColunasTerceiros &c)
{
    // No document at all: a company, as the length of a missing text decides.
    const bool pessoaFisica = !c.digitos->IsNull() && c.digitos->AsInteger() <= 11;
    TLinhaFiscal l(QStringLiteral("TRC"), LarguraTerceiros);
    // A document of 11 digits gives personality "1" and one of 14 gives "0". The RG is filled only
    // for the former and comes from the party's own registration, while "inscrição" may hold the
    // client's delivery one.
    l.Literal("tipo", "TRC")
        .Brancos("brancos", 7)
        .X("personalidade", 1, pessoaFisica ? QStringLiteral("1") : QStringLiteral("0"))
        .X("CNPJ/CPF", 14, DigitosDocumento(c.documento->AsString()))
        .X("razão social", 60, c.nome->AsString())
        .X("nome fantasia", 20, c.fantasia->AsString())
        .Brancos("brancos", 10)
        .X("endereço", 60, c.rua->AsString())
        .Brancos("brancos", 30)
        .X("CEP", 9, CEPTerceiros(c.cep->AsString()))
        .X("bairro", 30, c.bairro->AsString())
        .X("município", 30, c.municipio->AsString())
        .X("UF", 2, c.uf->AsString())
        .X("nascimento", 8, c.nascimento->AsString())
        .Brancos("brancos", 5)
        .X("telefone", 10, c.fone->AsString())
        .Brancos("brancos", 5)
        .X("fax", 10, c.fax->AsString())
        .X("e-mail", 50, c.email->AsString())
        .X("site", 60, c.site->AsString())
        .X("inscrição", 20, c.inscricao->AsString())
        .Brancos("brancos", 30)
        .X("RG", 18, pessoaFisica ? c.rg->AsString() : QString())
        .Brancos("brancos", 15)
        .Literal("fixo", "0")
        .X("país", 4, c.pais->AsString())
        .X("país IBGE", 5, c.paisIBGE->AsString())
        .Brancos("brancos", 86)
        .X("município IBGE", 10, IBGETerceiros(c.municipioIBGE->AsString()));
    return l;
}

} // namespace

int TGeradorTerceiros::GeraArquivo(const QDate &inicio, const QDate &fim, const QString &caminho)
{
    TQuery q(&dbvux());
    q.SQL().SetText(SQLTerceiros());
    q.Params().ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    // Both days are included in full, because the statement compares the issue date without its
    // time.
    q.Params().ParamByName(QStringLiteral("inicio")).SetAsDate(inicio);
    q.Params().ParamByName(QStringLiteral("fim")).SetAsDate(fim);
    q.Open();
    // Must follow Open, when the result columns can be looked up. It also comes before the file is
    // created, so a failing statement or an unknown column stops the run with no output begun.
    const TColunasTerceiros colunas(q);
    TArquivoFiscal arquivo(caminho, std::make_unique<TValidadorTerceiros>());
    for (; !q.Eof(); q.Next())
        arquivo.WriteLine(LinhaTerceiros(colunas));
    // Closes the file explicitly before the line count is returned; if writing a line raises,
    // neither step is reached.
    arquivo.Close();
    return arquivo.Linhas();
}
