/*
 * Writes one company's electronic fiscal book for a period to a text file, as a plain or a TARE
 * variant. Gera checks the options and the CFOPs, creates the output and runs the record methods
 * in block order; GeraBlocosSemDados drives what follows block 0, with GeraBlocoC for documents
 * and GeraBlocoE for the tax assessment. The record methods share tare_, ibge_, the query behind
 * consulta_ and the output behind arquivo_, so they need a running Gera. Their pattern is Abre,
 * bind the CFOP lists, Open, and read to the end before consulta_ is prepared again.
 */
#include "fiscal/book/GeradorLivroEletronico.h"

#include "core/data/Conexao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/ValidadorLivroPipe.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace {

// The static inside the function is constructed at the first call, so it does not depend on the
// order in which globals are initialised. Its lists are empty until MontaCFOPLivroEletronico fills
// them, which is why readers go through CFOPLivroEletronico instead of calling this directly.
TCFOPLivroEletronico &ListasCFOP()
{
    static TCFOPLivroEletronico listas;
    return listas;
}

// Raised as the last step of MontaCFOPLivroEletronico. If building the lists fails half way the
// first time, it is still false and the next reader builds them again.
bool ListasCFOPMontadas = false;

// Appends the lists in argument order and drops no duplicates. A repeated CFOP would not count an
// item twice, because the statements test membership with "= any(...)", which is simply true or
// false for an item.
QList<int> JuntaCFOP(std::initializer_list<QList<int>> listas)
{
    QList<int> todas;
    for (const QList<int> &l : listas)
        todas += l;
    return todas;
}

// An integer list as the text of an SQL array, bound and cast in the statement.
QString ArrayCFOP(const QList<int> &lista)
{
    // For example, 5101 and 5102 become "{5101,5102}". An empty list becomes "{}", which casts to
    // an empty array: "= any(...)" then matches no item, and a sum filtered by it ends as 0
    // through its coalesce.
    QStringList textos;
    for (const int c : lista)
        textos.append(QString::number(c));
    return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The column name has to be the one the statement returns, so renaming an alias in the SQL means
// renaming it at the readers too; the compiler cannot catch a mismatch.
QString ColunaLivro(TQuery &q, const char *coluna)
{
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

} // namespace

// Assigns the lists instead of appending to them, so a second call leaves the same contents. The
// joined lists are copies made from their parts, hence each part is set before the join that reads
// it. A CFOP added to CFOPSaidasInternas, for example, reaches CFOPSaidas and then CFOPLivro, and
// from there the check in ConfereCFOP and the plain book's statements.
void MontaCFOPLivroEletronico()
{
    TCFOPLivroEletronico &l = ListasCFOP();
    l.CFOPEntradasInternas = {1101, 1102, 1117, 1118, 1152, 1201, 1202, 1205, 1209, 1253, 1256,
                              1303, 1401, 1403, 1407, 1410, 1411, 1550, 1551, 1552, 1556, 1652,
                              1653, 1900, 1902, 1905, 1908, 1909, 1910, 1914, 1922, 1949};
    l.CFOPEntradasInterestaduais = {2101, 2102, 2113, 2117, 2122, 2126, 2151, 2201, 2202,
                                    2209, 2303, 2401, 2403, 2550, 2551, 2556, 2652, 2653,
                                    2908, 2910, 2914, 2920, 2922, 2933, 2949, 3102};
    l.CFOPEntradas = JuntaCFOP({l.CFOPEntradasInternas, l.CFOPEntradasInterestaduais});
    l.CFOPSaidasInternas = {5101, 5102, 5114, 5115, 5151, 5152, 5202, 5405, 5411, 5553, 5556, 5661,
                            5901, 5906, 5908, 5910, 5914, 5915, 5917, 5920, 5921, 5927, 5949};
    l.CFOPSaidasInterestaduais = {6101, 6102, 6114, 6115, 6201, 6202, 6404, 6411, 6661,
                                  6908, 6910, 6914, 6915, 6917, 6921, 6927, 6949};
    l.CFOPSaidas = JuntaCFOP({l.CFOPSaidasInternas, l.CFOPSaidasInterestaduais});
    // 5403 and 6403 stay out of CFOPSaidas and enter CFOPLivro through CFOPSaidasST. In the plain
    // book their ICMS is therefore not part of the sums over the ordinary exits, unlike the TARE
    // lists further down, where SaidasInternas includes 5403 and SaidasInterestaduais includes
    // 6403.
    l.CFOPSaidasSTInternas = {5403};
    l.CFOPSaidasSTInterestaduais = {6403};
    l.CFOPSaidasST = JuntaCFOP({l.CFOPSaidasSTInternas, l.CFOPSaidasSTInterestaduais});
    l.CFOPLivro = JuntaCFOP({l.CFOPEntradas, l.CFOPSaidasST, l.CFOPSaidas});
    ListasCFOPMontadas = true;
}

// Builds the lists at the first use and returns a reference to the one shared object. Callers may
// keep the reference for a whole method, as GeraRegistro0450 does; a later rebuild changes the
// contents in place.
const TCFOPLivroEletronico &CFOPLivroEletronico()
{
    if (!ListasCFOPMontadas)
        MontaCFOPLivroEletronico();
    return ListasCFOP();
}

namespace CFOPTare {
// These constants are initialised from top to bottom when the program starts, so a joined list has
// to stand below the lists it is made of. Moved above them, it would copy lists that are not
// constructed yet.
const QList<int> EntradasInternas = {1101, 1102, 1118, 1201, 1202, 1209, 1401, 1910, 1914, 1949};
const QList<int> EntradasInterestaduais = {2101, 2102, 2113, 2201, 2202, 2209,
                                           2401, 2403, 2652, 2910, 2914, 2949};
const QList<int> Entradas = JuntaCFOP({EntradasInternas, EntradasInterestaduais});
const QList<int> SaidasInternas = {5101, 5102, 5202, 5403, 5405, 5910,
                                   5905, 5914, 5915, 5917, 5927, 5949};
const QList<int> SaidasInterestaduais = {6101, 6102, 6201, 6202, 6403, 6404,
                                         6411, 6910, 6914, 6917, 6949};
const QList<int> SaidasInterestaduaisAjuste = JuntaCFOP({SaidasInterestaduais, {6919}});
const QList<int> Saidas = JuntaCFOP({SaidasInternas, SaidasInterestaduaisAjuste});
const QList<int> Todos = JuntaCFOP({Entradas, Saidas});
const QList<int> Observacao = {5101, 5102, 5403, 5405, 5910, 5905, 5949, 6101,
                               6102, 6403, 6404, 6411, 6910, 6949, 6919};
// The items whose value times nfialiqtare makes the TARE debit. E340 (code 102) and E360 (second
// sum) both take this list, and they have to go on sharing it for the adjustment and the
// assessment to agree.
const QList<int> Tare = {5101, 5102, 5202, 5403, 5405, 5910, 5905, 5949, 6101,
                         6102, 6201, 6202, 6403, 6404, 6411, 6910, 6949, 6919};
} // namespace CFOPTare

// The name carries the two dates but not the kind of book, so the plain and the TARE book of the
// same period and folder resolve to the same path.
QString TGeradorLivroEletronico::CaminhoArquivo(const QString &pasta, const QDate &inicio,
                                                const QDate &fim)
{
    return QDir(pasta).filePath(QStringLiteral("LE_") + DataLivro(inicio) + QLatin1Char('_') +
                                DataLivro(fim) + QStringLiteral(".txt"));
}

// The other expenses stand on the invoice and are shared among its items by value. With an item of
// 100 on an invoice of 400 in products and 20 in other expenses, the share is 100 * 20 / 400 = 5.
// With a discount of 10, substitution tax 5, IPI 2, freight 3 and insurance 1, the item gives 100
// - 10 + 5 + 2 + 5 + 3 + 1 = 106. The nullif turns an invoice total of 0 into null, so the share
// becomes 0 instead of a division error.
QString TGeradorLivroEletronico::ValorContabilItemSQL()
{
    return QStringLiteral(
        "round(coalesce(nfi.nfivl, 0) - coalesce(nfi.nfivldesc, 0) + coalesce(nfi.nfivlicmsst, 0)"
        " + coalesce(nfi.nfivlipi, 0) + coalesce(nfi.nfivl * nf.nfvloutrasdesp / nullif(nf.nfvlpro,"
        " 0), 0) + coalesce(nfi.nfivlfrete, 0) + coalesce(nfi.nfivlseguro, 0), 2)");
}

// An entry item marked 'N' in nfiaprovcredicms counts 0. Exits, and entries where the mark is
// null, fall to the else branch and keep their ICMS. The expression needs both opnf and nfi in the
// statement that embeds it.
QString TGeradorLivroEletronico::ICMSCreditadoItemSQL()
{
    return QStringLiteral("case when opnf.opnfnat = 'E' and nfi.nfiaprovcredicms = 'N' then 0 "
                          "else round(coalesce(nfi.nfivlicms, 0), 2) end");
}

// Product 123 with packaging 4 gives "1234". Registers 0200 and C300 of the TARE book both build
// their item code here, which is what lets a C300 line find its item in the 0200 table.
QString TGeradorLivroEletronico::CodigoItemTareSQL()
{
    return QStringLiteral("cast(nfi.nfiprocod as text) || cast(nfi.nfiuvecod as text)");
}

bool TGeradorLivroEletronico::GeraLivroEletronico()
{
    return Gera(false);
}

bool TGeradorLivroEletronico::GeraLivroEletronicoTARE()
{
    return Gera(true);
}

// Goes to the log callback and not to the output. The callback is optional, so it is tested before
// the call.
void TGeradorLivroEletronico::Titulo(const QString &titulo)
{
    if (Opcoes.Log)
        Opcoes.Log(titulo);
}

// The shared condition for booked invoices, to be placed straight after "where" in a statement
// that joins nf and opnf. The timestamp is cast to a date so that the whole last day falls inside
// the period. An empty :natureza lets both natures through. The "<>" tests also drop rows where
// nfsta or opnftopnfcod is null. For the species, qualquerEspecie wins and adds no test; otherwise
// especieOperacao chooses between the operation's species and the invoice's own.
QString TGeradorLivroEletronico::NotasEscrituradas(bool especieOperacao, bool qualquerEspecie)
{
    return QStringLiteral(" nf.nfcod > 0 and nf.nfempparcod = :empresa"
                          " and cast(nf.nfcadhorario as date) between :inicio and :fim"
                          " and (:natureza = '' or opnf.opnfnat = :natureza)"
                          " and opnf.opnfsta = 'GC' and opnf.opnftopnfcod <> 'AJ'"
                          " and nf.nfsta <> 'EX' ") +
           (qualquerEspecie   ? QString()
            : especieOperacao ? QStringLiteral("and opnf.opnfesp = 'NF' ")
                              : QStringLiteral("and nf.nfespecie = 'NF' "));
}

// The parameter is plain text, and the statement has to cast it to integer[] itself. Call this
// after Abre, which sets the statement holding the parameter, and before Open.
void TGeradorLivroEletronico::ListaCFOP(TQuery &consulta, const QString &parametro,
                                        const QList<int> &lista)
{
    consulta.Params().ParamByName(parametro).SetAsString(ArrayCFOP(lista));
}

// Depends on tare_, so it gives the right list only once Gera has set the variant. Both branches
// refer to lists that outlive the call, so the reference does not dangle.
const QList<int> &TGeradorLivroEletronico::CFOPDoLivro() const
{
    return tare_ ? CFOPTare::Todos : CFOPLivroEletronico().CFOPLivro;
}

// Prepares the statement in spite of its name: callers bind their CFOP lists afterwards and then
// call Open. The methods bind nothing but those lists themselves and leave :empresa, :inicio, :fim
// and :natureza to PreparaConsultaLivro.
void TGeradorLivroEletronico::Abre(TQuery &consulta, const QString &sql)
{
    PreparaConsultaLivro(consulta, sql, Opcoes.Inicio, Opcoes.Fim, Opcoes.FiltroNatureza);
}

// Looks for CFOPs used in the period that are missing from CFOPLivro and lets the user decide
// whether to go on. It works with its own query, before anything is written, and returns false
// only when the answer is No.
bool TGeradorLivroEletronico::ConfereCFOP()
{
    TQuery q(&dbvux());
    // Wider than NotasEscrituradas: the nature, the species and the status of the invoice are not
    // tested, so a CFOP can be reported although its invoice would not be booked. The grouping
    // gives one line per CFOP, with the description cut to 50 characters plus "..." when it is
    // longer.
    Abre(q, QStringLiteral(
                "select cfopcod, case when length(cfopdes) > 50 then cast(cfopdes as "
                "varchar(50)) || '...' else cast(cfopdes as varchar(50)) end as cfopdes"
                " from nf join nfi on nfi.nfinfcod = nf.nfcod join cfop on nfi.nficfopcod = "
                "cfop.cfopcod where (cast(nf.nfcadhorario as date) between :inicio and :fim)"
                " and nf.nfempparcod = :empresa and nf.nfcod > 0"
                " and cfopcod <> all(cast(:livro as integer[]))"
                " group by cfopcod, cfopdes order by cfopcod"));
    q.Params()
        .ParamByName(QStringLiteral("livro"))
        .SetAsString(ArrayCFOP(CFOPLivroEletronico().CFOPLivro));
    q.Open();
    // With no unknown CFOP there is nothing to ask, and generation goes on without a dialog.
    if (q.Eof())
        return true;
    const QString tracos = QString(103, QLatin1Char('-')) + QStringLiteral("\r\n");
    QString texto = QStringLiteral("CFOPs não cadastrados para Livro Eletrônico:\r\n") + tracos;
    for (; !q.Eof(); q.Next())
        texto += ColunaLivro(q, "cfopcod") + QStringLiteral(" :: ") + ColunaLivro(q, "cfopdes") +
                 QStringLiteral("\r\n");
    texto += tracos + QStringLiteral("Deseja gerar mesmo assim?");
    // Compares with mrNo alone, so any other result of the dialog counts as consent.
    return MostraMensagem(texto, MENS_CONFIRMACAO) != mrNo;
}

// Returns false only when the user declines in ConfereCFOP. An invalid option or items out of step
// with their documents leave as EArquivoFiscal, so a caller has to handle both outcomes.
bool TGeradorLivroEletronico::Gera(bool tare)
{
    // Set before everything else because the choice of CFOP lists, the validator and many
    // statements read it during the run.
    tare_ = tare;
    const QString natureza = Opcoes.FiltroNatureza;
    // An unknown letter would match no opnfnat, and the book would come out without documents
    // instead of failing. It is therefore refused before the first statement runs.
    if (!natureza.isEmpty() && natureza != QLatin1String("E") && natureza != QLatin1String("S"))
        throw EArquivoFiscal(
            QStringLiteral("Filtro de natureza inválido: \"%1\" (use E, S ou vazio).")
                .arg(natureza));
    // One query object serves nearly all the record methods through consulta_. Preparing it for
    // the next record gives up the rows of the previous one; where two result sets have to be open
    // together, the method declares a second query.
    TQuery consulta(&dbvux());
    consulta_ = &consulta;
    // consulta_ and arquivo_ point at locals of this method, so they have to be cleared on every
    // way out, exceptions included. Locals die in reverse order: the output first, then this
    // guard, then the query.
    const auto solta = qScopeGuard([this] {
        consulta_ = nullptr;
        arquivo_ = nullptr;
    });
    // Asked before the log is cleared and the output object is created, so declining leaves both
    // untouched.
    if (!ConfereCFOP())
        return false;

    if (Opcoes.LimpaLog)
        Opcoes.LimpaLog();
    if (Opcoes.Log)
        Opcoes.Log(QStringLiteral("Gerando livro Eletrônico no período ") +
                   Opcoes.Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                   Opcoes.Fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("..."));
    // The validator receives the same period and variant as the records, so a change in the layout
    // of one variant has to be matched in TValidadorLivroEletronico.
    TArquivoLivroPipe arquivo(
        CaminhoArquivo(Opcoes.Pasta, Opcoes.Inicio, Opcoes.Fim),
        std::make_unique<TValidadorLivroEletronico>(Opcoes.Inicio, Opcoes.Fim, tare_));
    arquivo_ = &arquivo;

    // Has to come first among the record methods: besides opening block 0 it fills ibge_, which
    // the openings of blocks A and B write later.
    GeraRegistro0000();
    Titulo(QStringLiteral("REGISTRO 0020: BENEFICIO FISCAL"));
    arquivo.Grava(QStringLiteral("0"),
                  {QStringLiteral("0020"), QStringLiteral("DF001"), QString()});
    GeraRegistro0100();
    GeraRegistro0125();
    GeraParticipantes();
    GeraRegistro0200();
    GeraRegistro0400();
    GeraRegistro0450();
    GeraBlocosSemDados();
    // Closed explicitly before success is reported. An exception here or in an earlier step skips
    // both messages and the return of true.
    arquivo.Close();
    Titulo(QStringLiteral("ok!"));
    Titulo(QStringLiteral("Arquivo gerado com sucesso."));
    return true;
}

// Reads the company once and uses that single row for registers 0000 and 0005, so consulta_ must
// not be prepared again between them. The municipality code goes into ibge_ because the row is
// gone by the time blocks A and B need it. The left join keeps a company that has no municipality.
void TGeradorLivroEletronico::GeraRegistro0000()
{
    TQuery &q = *consulta_;
    Abre(q, QStringLiteral("select pardes, parcnpjcpf, parierg, munufsigla, muncod, parfan, "
                           "parcep, parrua, parbai, parfone, parfax, paremail from par left join "
                           "mun on parmuncod = muncod where parcod = :empresa"));
    q.Open();
    // Our municipalities are keyed by their IBGE code.
    ibge_ = ColunaLivro(q, "muncod");
    const QString bloco = QStringLiteral("0");
    Titulo(QStringLiteral(
        "REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E IDENTIFICACAO DO CONTRIBUINTE"));
    const QString inscricao =
        tare_ ? ColunaLivro(q, "parierg") : RemoveAcentos(ColunaLivro(q, "parierg"), false, false);
    // Only a Finalidade of 1 writes "01"; any other value falls back to "00". The two dates are
    // the same options that bound the invoices in the statements, so the header and the contents
    // cover one period.
    arquivo_->Grava(
        bloco, {QStringLiteral("0000"), QStringLiteral("LFPD"), QStringLiteral("002"), QString(),
                Opcoes.Finalidade == 1 ? QStringLiteral("01") : QStringLiteral("00"),
                DataLivro(Opcoes.Inicio), DataLivro(Opcoes.Fim), QStringLiteral("0"),
                QStringLiteral("0"), ColunaLivro(q, "pardes"),
                ExtraiDigitos(ColunaLivro(q, "parcnpjcpf")), QString(), QString(),
                ColunaLivro(q, "munufsigla"), inscricao, ibge_, QString(), QStringLiteral("0")});
    Titulo(QStringLiteral("REGISTRO 0001: ABERTURA DO BLOCO 0"));
    arquivo_->Grava(bloco, {QStringLiteral("0001"), QStringLiteral("0")});
    Titulo(QStringLiteral("REGISTRO 0005: DADOS COMPLEMENTARES DO CONTRIBUINTE"));
    arquivo_->Grava(bloco, {QStringLiteral("0005"), ColunaLivro(q, "parfan"),
                            ExtraiDigitos(ColunaLivro(q, "parcep")), ColunaLivro(q, "parrua"),
                            QString(), QString(), ColunaLivro(q, "parbai"), QString(), QString(),
                            ColunaLivro(q, "parfone"), ColunaLivro(q, "parfax"),
                            ColunaLivro(q, "paremail")});
}

void TGeradorLivroEletronico::GeraRegistro0100()
{
    TQuery &q = *consulta_;
    Abre(q, QStringLiteral("select emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, "
                           "emp_cont_uf, emp_cont_cep, emp_cont_rua, emp_cont_bairro, "
                           "emp_cont_fone, emp_cont_fax, emp_cont_email from emp where "
                           "empparcod = :empresa"));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0100: DADOS DO CONTABILISTA"));
    arquivo_->Grava(QStringLiteral("0"),
                    {QStringLiteral("0100"), ColunaLivro(q, "emp_cont_nome"),
                     ColunaLivro(q, "emp_cont_cnpj"), ColunaLivro(q, "emp_cont_cpf"),
                     ColunaLivro(q, "emp_cont_crc"), ColunaLivro(q, "emp_cont_uf"),
                     ColunaLivro(q, "emp_cont_cep"), ColunaLivro(q, "emp_cont_rua"), QString(),
                     QString(), ColunaLivro(q, "emp_cont_bairro"), QString(), QString(),
                     ColunaLivro(q, "emp_cont_fone"), ColunaLivro(q, "emp_cont_fax"),
                     ColunaLivro(q, "emp_cont_email")});
}

// CamposSoftwareHouse supplies the complete record, its code "0125" included, so nothing is put in
// front of it here.
void TGeradorLivroEletronico::GeraRegistro0125()
{
    Titulo(QStringLiteral("REGISTRO 0125: DADOS DO TECNICO/EMPRESA"));
    arquivo_->Grava(QStringLiteral("0"), CamposSoftwareHouse());
}

// Lists each party of the booked invoices once: the join with nfi repeats a party for every item,
// and the group by folds those rows together. The TARE book narrows the parties to items of its
// own CFOPs, while the plain book takes them whatever the CFOP. Cancelled invoices are left out by
// NotasEscrituradas, which fits C020, where a cancelled invoice has an empty participant field.
void TGeradorLivroEletronico::GeraParticipantes()
{
    TQuery &q = *consulta_;
    // A party without a municipality keeps its pair (state and IBGE code empty): its documents
    // name it.
    Abre(q, QStringLiteral("select par.parcod, par.pardes, par.parcnpjcpf, mun.munufsigla, "
                           "par.parierg, mun.muncod, par.parcep, par.parrua, par.parbai, "
                           "par.parfone, par.parfax from nf join opnf on opnf.opnfcod = "
                           "nf.nfopnfcod join nfi on nfi.nfinfcod = nf.nfcod join par on "
                           "par.parcod = nf.nfparcod left join mun on par.parmuncod = mun.muncod "
                           "where") +
                NotasEscrituradas() +
                (tare_ ? QStringLiteral(" and nfi.nficfopcod = any(cast(:tare as integer[]))")
                       : QString()) +
                QStringLiteral(" group by par.parcod, par.pardes, par.parcnpjcpf, "
                               "mun.munufsigla, par.parierg, mun.muncod, par.parcep, "
                               "par.parrua, par.parbai, par.parfone, par.parfax order by "
                               "par.parcod"));
    // The parameter exists only in the TARE text of the statement, so it is bound under the same
    // condition that added it.
    if (tare_)
        q.Params().ParamByName(QStringLiteral("tare")).SetAsString(ArrayCFOP(CFOPTare::Todos));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0150: TABELA DE CADASTRO DO PARTICIPANTE"));
    Titulo(QStringLiteral("REGISTRO 0175: ENDERECO POR PARTICIPANTE"));
    const QString bloco = QStringLiteral("0");
    for (; !q.Eof(); q.Next()) {
        const QString documento = ColunaLivro(q, "parcnpjcpf");
        arquivo_->Grava(bloco,
                        {QStringLiteral("0150"),
                         CodigoParticipante(q.FieldByName(QStringLiteral("parcod")).AsLargeInt()),
                         ColunaLivro(q, "pardes"), QStringLiteral("01058"),
                         CNPJDocumento(documento), CPFDocumento(documento), QString(), QString(),
                         ColunaLivro(q, "munufsigla"), ColunaLivro(q, "parierg"), QString(),
                         ColunaLivro(q, "muncod"), QString(), QString()});
        // Carries no participant code, so it belongs to the 0150 written just before it. The two
        // records have to stay adjacent in the same turn of the loop.
        arquivo_->Grava(bloco,
                        {QStringLiteral("0175"), CodigoPreenchido(ColunaLivro(q, "parcep"), 8),
                         ColunaLivro(q, "parrua"), QString(), QString(), ColunaLivro(q, "parbai"),
                         CodigoPreenchido(0, 8), QString(), ColunaLivro(q, "parfone"),
                         ColunaLivro(q, "parfax")});
    }
}

// Builds the item table that C300 refers to. Both registers pass the item code through
// CodigoPreenchido with a width of 10, and both use the product in the plain book and product plus
// packaging in the TARE book. A change to the code in one place has to be made in the other.
void TGeradorLivroEletronico::GeraRegistro0200()
{
    TQuery &q = *consulta_;
    if (!tare_) {
        // Here the species is tested on the operation (opnfesp) and not on the invoice. The exists
        // keeps products that have a uve_base row of type 'P'; written as a join, it could repeat
        // an item for several such rows.
        Abre(q, QStringLiteral(
                    "select pro.procod as codigo, pro.prodes as descricao, est.estgenero from nf "
                    "join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on nfi.nfinfcod = "
                    "nf.nfcod join pro on pro.procod = nfi.nfiprocod join marcas on "
                    "pro.promarcascod = marcas.marcascod join est on est.estprocod = pro.procod "
                    "and est.estempparcod = nf.nfempparcod where") +
                    NotasEscrituradas(true) +
                    QStringLiteral(" and nfi.nficfopcod = any(cast(:livro as integer[]))"
                                   " and exists (select 1 from uve_base u where u.uveprocod = "
                                   "nfi.nfiprocod and u.uvetipo = 'P')"
                                   " group by pro.procod, pro.prodes, est.estgenero"
                                   " order by pro.procod"));
        q.Params()
            .ParamByName(QStringLiteral("livro"))
            .SetAsString(ArrayCFOP(CFOPLivroEletronico().CFOPLivro));
    } else {
        // The item is the product with its packaging, ordered as the number its code spells.
        const QString codigo = CodigoItemTareSQL();
        // The description is put together from three tables and cut to 50 characters. The order by
        // casts the code to a number because as text "1000" would sort before "99".
        Abre(q, QStringLiteral("select ") + codigo +
                    QStringLiteral(
                        " as codigo, substr(seg.segdes || ' ' || marcas.marcasdes || ' ' || "
                        "sseg.ssegdes, 1, 50) as descricao, est.estgenero from nf join opnf on "
                        "opnf.opnfcod = nf.nfopnfcod join nfi on nfi.nfinfcod = nf.nfcod join pro "
                        "on pro.procod = nfi.nfiprocod join seg on seg.segcod = pro.prosegcod join "
                        "marcas on pro.promarcascod = marcas.marcascod join sseg on sseg.ssegcod = "
                        "nfi.nfiuvecod join est on est.estprocod = pro.procod and "
                        "est.estempparcod = nf.nfempparcod where") +
                    NotasEscrituradas() +
                    QStringLiteral(" and nfi.nficfopcod = any(cast(:tare as integer[]))"
                                   " group by codigo, descricao, est.estgenero order by cast(") +
                    codigo + QStringLiteral(" as numeric), descricao"));
        q.Params().ParamByName(QStringLiteral("tare")).SetAsString(ArrayCFOP(CFOPTare::Todos));
    }
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0200: TABELA DE IDENTIFICACAO DO ITEM"));
    for (; !q.Eof(); q.Next())
        arquivo_->Grava(QStringLiteral("0"),
                        {QStringLiteral("0200"), CodigoPreenchido(ColunaLivro(q, "codigo"), 10),
                         ColunaLivro(q, "descricao"), ColunaLivro(q, "estgenero"), QString()});
}

// One line per operation used by the booked items. C020 writes nf.nfopnfcod unchanged, and opnfcod
// is written unchanged here too, so the two columns match as text.
void TGeradorLivroEletronico::GeraRegistro0400()
{
    TQuery &q = *consulta_;
    Abre(q, QStringLiteral("select opnf.opnfcod, opnf.opnfdes from nf join opnf on opnf.opnfcod "
                           "= nf.nfopnfcod join nfi on nfi.nfinfcod = nf.nfcod join cfop on "
                           "nfi.nficfopcod = cfop.cfopcod where") +
                NotasEscrituradas() +
                QStringLiteral(" and nfi.nficfopcod = any(cast(:lista as integer[]))"
                               " group by opnf.opnfcod, opnf.opnfdes order by opnf.opnfcod"));
    q.Params()
        .ParamByName(QStringLiteral("lista"))
        .SetAsString(ArrayCFOP(tare_ ? CFOPTare::Todos : CFOPLivroEletronico().CFOPLivro));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0400: TABELA DE NATUREZA DA OPERACAO"));
    for (; !q.Eof(); q.Next())
        arquivo_->Grava(QStringLiteral("0"), {QStringLiteral("0400"), ColunaLivro(q, "opnfcod"),
                                              ColunaLivro(q, "opnfdes")});
}

// Lists the observation codes whose amount in the period is above zero. A single statement
// computes the amounts, one filtered sum per code, and the position of a code in the vector ties
// its column valorN to its parameter listaN. In the plain book code "300" is at position 4, so it
// reads valor4 and binds lista4.
void TGeradorLivroEletronico::GeraRegistro0450()
{
    // One candidate code with the SQL of its amount and the CFOPs it covers. Valor and Mais are
    // pasted into the statement as text, so they have to be fixed expressions over nfi or the
    // other joined tables.
    struct TObservacao
    {
        const char *Codigo;
        const char *Descricao;
        // The item's value summed (each rounded to two places).
        const char *Valor;
        QList<int> Lista;
        const char *Mais = nullptr; // a second value summed apart
    };
    const TCFOPLivroEletronico &l = CFOPLivroEletronico();
    std::vector<TObservacao> observacoes;
    if (!tare_) {
        observacoes = {
            {"000", "Debito: saidas internas", "nfi.nfivlicms", l.CFOPSaidasInternas},
            {"001", "Debito: saidas interestaduais", "nfi.nfivlicms", l.CFOPSaidasInterestaduais},
            {"002", "Debito: saidas internas com ICMS da substituicao tributaria",
             "nfi.nfivlicmsst", l.CFOPSaidasSTInternas},
            {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria",
             "nfi.nfivlicmsst", l.CFOPSaidasSTInterestaduais},
            {"300", "Credito: entradas internas", "nfi.nfivlicms", l.CFOPEntradasInternas},
            {"301", "Credito: entradas interestaduais", "nfi.nfivlicms",
             l.CFOPEntradasInterestaduais}};
    } else {
        // The sums are independent of one another, so an item can feed several codes: in this
        // variant a 5403 item adds its ICMS to 000 and 599 and its substitution tax to 002 and
        // 599. For 102, an item of 1000 with nfialiqtare 3 gives 1000 * 3 / 100 = 30.
        observacoes = {
            {"000", "Debito: saidas internas", "nfi.nfivlicms", CFOPTare::SaidasInternas},
            {"001", "Debito: saidas interestaduais", "nfi.nfivlicms",
             CFOPTare::SaidasInterestaduais},
            {"002",
             "Debito: saidas internas com ICMS da substituicao tributaria",
             "nfi.nfivlicmsst",
             {5403}},
            {"003",
             "Debito: saidas interestaduais com ICMS da substituicao tributaria",
             "nfi.nfivlicmsst",
             {6403}},
            {"102", "Outro debito: pagamento de debito proprio - TARE",
             "nfi.nfivl * nfi.nfialiqtare / 100", CFOPTare::Observacao},
            {"299", "Outros estornos de creditos - Estorno das Entradas", "nfi.nfivlicms",
             CFOPTare::Entradas},
            {"300", "Credito: entradas internas", "nfi.nfivlicms", CFOPTare::EntradasInternas},
            {"301", "Credito: entradas interestaduais", "nfi.nfivlicms",
             CFOPTare::EntradasInterestaduais},
            // Its ICMS and its substitution tax, each summed.
            {"599", "Outros estornos de debitos - Estorno das Saidas", "nfi.nfivlicms",
             CFOPTare::Saidas, "nfi.nfivlicmsst"}};
    }
    // Each item's value rounded to two places, then summed over the items of the code's list.
    const auto arredondado = [](const char *valor) {
        // The coalesce stands inside the rounding, so an item with a null amount or rate counts 0.
        // The cast is there because PostgreSQL's round with a number of places takes numeric and
        // not double precision.
        return QStringLiteral("round(cast(coalesce(%1, 0) as numeric), 2)")
            .arg(QString::fromLatin1(valor));
    };
    QStringList somas;
    for (size_t i = 0; i < observacoes.size(); ++i) {
        const TObservacao &o = observacoes[i];
        const QString valor =
            o.Mais ? arredondado(o.Valor) + QStringLiteral(" + ") + arredondado(o.Mais)
                   : arredondado(o.Valor);
        // Both occurrences of %2 receive the same index, which gives the column and its list the
        // same number. The outer coalesce turns the null sum of a code without items into 0.
        somas.append(QStringLiteral("coalesce(sum(%1) filter (where nfi.nficfopcod = "
                                    "any(cast(:lista%2 as integer[]))), 0) as valor%2")
                         .arg(valor)
                         .arg(i));
    }
    TQuery &q = *consulta_;
    // Without a group by the aggregates return exactly one row even when no invoice matches, so
    // the values can be read without testing Eof.
    Abre(q, QStringLiteral("select ") + somas.join(QStringLiteral(", ")) +
                QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
                               "nfi.nfinfcod = nf.nfcod where") +
                NotasEscrituradas());
    // The loops that build the columns, bind the lists and read the results all run over the same
    // vector. It must not be reordered or filtered between them.
    for (size_t i = 0; i < observacoes.size(); ++i)
        q.Params()
            .ParamByName(QStringLiteral("lista%1").arg(i))
            .SetAsString(ArrayCFOP(observacoes[i].Lista));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0450: TABELA DE INFORMAÇÃO COMPLEMENTAR/OBSERVAÇÃO"));
    for (size_t i = 0; i < observacoes.size(); ++i)
        if (q.FieldByName(QStringLiteral("valor%1").arg(i)).AsFloat() > 0)
            arquivo_->Grava(QStringLiteral("0"),
                            {QStringLiteral("0450"), QLatin1String(observacoes[i].Codigo),
                             QString::fromUtf8(observacoes[i].Descricao)});
}

// Closes block 0 and writes the remaining blocks in file order: A, B, C, D, E, H, 8 and 9. C and E
// are the ones with invoice data, produced by GeraBlocoC and GeraBlocoE between their opening and
// closing records. Those two open with "0"; the other blocks opened here use "1".
void TGeradorLivroEletronico::GeraBlocosSemDados()
{
    TArquivoLivroPipe &a = *arquivo_;
    // Derives the record code from the block letter, so "D" gives "D001", and then appends the
    // fields of that block's opening.
    const auto abre = [this, &a](const QString &b, const QStringList &campos) {
        Titulo(QStringLiteral("REGISTRO ") + b + QStringLiteral("001: ABERTURA DO BLOCO ") + b);
        a.Grava(b, QStringList{b + QStringLiteral("001")} + campos);
    };
    // Passes the block and its closing code, "C990" for block C, but no line count. Every record
    // of the block therefore has to be written before this call.
    const auto encerra = [this, &a](const QString &b) {
        Titulo(QStringLiteral("REGISTRO ") + b + QStringLiteral("990: ENCERRAMENTO DO BLOCO ") + b);
        a.GravaEncerramento(b, b + QStringLiteral("990"));
    };
    encerra(QStringLiteral("0"));
    for (const QString &b : {QStringLiteral("A"), QStringLiteral("B")}) {
        // ibge_ was filled by GeraRegistro0000 earlier in the same run.
        abre(b, {QStringLiteral("1"), ibge_});
        encerra(b);
    }
    abre(QStringLiteral("C"), {QStringLiteral("0")});
    GeraBlocoC();
    encerra(QStringLiteral("C"));
    abre(QStringLiteral("D"), {QStringLiteral("1")});
    encerra(QStringLiteral("D"));
    abre(QStringLiteral("E"), {QStringLiteral("0")});
    GeraBlocoE();
    encerra(QStringLiteral("E"));
    abre(QStringLiteral("H"), {QStringLiteral("1")});
    Titulo(QStringLiteral("REGISTRO H020: TOTAIS DO INVENTÁRIO"));
    // Written on every run with a value of zero, dated on the last day of the period.
    a.Grava(QStringLiteral("H"), {QStringLiteral("H020"), DataLivro(Opcoes.Fim), ValorLivro(0)});
    encerra(QStringLiteral("H"));
    Titulo(QStringLiteral("REGISTRO 8001: ABERTURA DO BLOCO 8 - REGISTROS DO DISTRITO FEDERAL"));
    a.Grava(QStringLiteral("8"),
            {QStringLiteral("8001"), QStringLiteral("1"), QStringLiteral("DF")});
    encerra(QStringLiteral("8"));
    // The four titles are logged together because one call, GravaBloco9, handles the whole block.
    // It comes last, after the other blocks have been closed.
    Titulo(QStringLiteral("REGISTRO 9001: ABERTURA DO BLOCO 9"));
    Titulo(QStringLiteral("REGISTRO 9900: REGISTROS DO ARQUIVO"));
    Titulo(QStringLiteral("REGISTRO 9990: ENCERRAMENTO DO BLOCO 9"));
    Titulo(QStringLiteral("REGISTRO 9999: ENCERRAMENTO DO ARQUIVO DIGITAL"));
    a.GravaBloco9();
}

namespace {

// The sort key of a document: company, participant, number and series joined.
const char *const DocumentoSQL =
    "cast(nf.nfempparcod as text) || cast(nf.nfparcod as text) || cast(nf.nfnum as text) || "
    "nf.nfserie";
// An opnfnat of 'E' gives '0'; anything else, null included, gives '1'. It is both a sort key and
// a field of C020 and E020.
const char *const TipoOperacaoSQL = "case when opnf.opnfnat = 'E' then '0' else '1' end";

} // namespace

// Builds the invoice selection that GeraBlocoC uses twice, once as the list of documents and once
// inside the with clause of the items, so that both cover the same invoices. Grouping gives one
// row per invoice, hence item amounts in colunas have to be aggregated, while other columns of nf
// and opnf follow from the grouped keys. The text ends without an order by for the caller to add,
// and :lista has to be bound.
QString TGeradorLivroEletronico::DocumentosBlocoC(const QString &colunas) const
{
    // Cancelled invoices too; only items of the book's CFOPs count. The plain book takes the
    // invoices of a sales order with a payment plan.
    QString sql = QStringLiteral("select ") + colunas +
                  QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
                                 "nfi.nfinfcod = nf.nfcod join par on par.parcod = nf.nfparcod");
    if (!tare_)
        sql += QStringLiteral(" join pv on pv.pvcod = nf.nfpvcod and pv.pvempparcod = "
                              "nfi.nfinfempparcod join plpg on plpg.plpgcod = pv.pvplpgcod");
    sql += QStringLiteral(" where nf.nfcod > 0 and nf.nfempparcod = :empresa"
                          " and cast(nf.nfcadhorario as date) between :inicio and :fim"
                          " and (:natureza = '' or opnf.opnfnat = :natureza)"
                          " and nf.nfespecie = 'NF' and opnf.opnfsta = 'GC'"
                          " and opnf.opnftopnfcod <> 'AJ'"
                          " and nfi.nficfopcod = any(cast(:lista as integer[]))"
                          " group by nf.nfcod, opnf.opnfcod");
    // GeraBlocoC's plain select list reads plpgpzmedio outside an aggregate, so the plan has to be
    // part of the grouping. The TARE text does not join plpg and cannot name it.
    if (!tare_)
        sql += QStringLiteral(", plpg.plpgcod");
    return sql;
}

// Writes a C020 per invoice followed by its C300 items, by walking two result sets side by side.
// The documents come from d and the items from i, both sorted by document key, operation type,
// number and nfcod. Any change to the order of one statement has to be made in the other.
void TGeradorLivroEletronico::GeraBlocoC()
{
    TArquivoLivroPipe &a = *arquivo_;
    const QString bloco = QStringLiteral("C");
    if (tare_) {
        Titulo(QStringLiteral("REGISTRO C005: BENEFICIO FISCAL - CAMPOS ADICIONAIS"));
        // The numbers agree with the lists built below. C020 has 25 fields counting its code, so
        // the TARE field is the 26th and there is 1 of it. C300 has 24, so its additions begin at
        // the 25th and there are 3. Adding or removing a common field in either list shifts these
        // positions.
        a.Grava(bloco, {QStringLiteral("C005"), QStringLiteral("DF"), QStringLiteral("C020"),
                        QStringLiteral("26"), QStringLiteral("1")});
        a.Grava(bloco, {QStringLiteral("C005"), QStringLiteral("DF"), QStringLiteral("C300"),
                        QStringLiteral("25"), QStringLiteral("3")});
    }
    const QString documento = QLatin1String(DocumentoSQL);
    const QString tipo = QLatin1String(TipoOperacaoSQL);
    // nfcod closes the order so that two invoices with equal keys and numbers still have a fixed
    // sequence. Without it their items could arrive interleaved or in the opposite order, and the
    // walk would lose step.
    const QString ordem = QStringLiteral(" order by documento, tipo_op, nfnum, nfcod");

    TQuery &d = *consulta_;
    // Some columns depend on the variant. The TARE book writes 1 as payment and takes the ICMS
    // from the invoice; the plain book writes 1 only when the plan's plpgpzmedio is above 0, and
    // sums the ICMS of the items without the credits that were refused.
    Abre(d,
         DocumentosBlocoC(
             documento + QStringLiteral(" as documento, nf.nfcod, ") + tipo +
             QStringLiteral(" as tipo_op, nf.nfnum, nf.nfparcod, nf.nfsta, nf.nfserie, nf.nfdtemi, "
                            "nf.nfcadhorario, nf.nfopnfcod, ") +
             (tare_ ? QStringLiteral("1")
                    : QStringLiteral("case when plpg.plpgpzmedio > 0 "
                                     "then 1 else 0 end")) +
             QStringLiteral(" as pagamento, sum(") + ValorContabilItemSQL() +
             QStringLiteral(") as i_vcont, round(coalesce(nf.nfvldesc, 0), 2) as vdesc, "
                            "sum(coalesce(nfi.nfivl, 0)) as i_vpro, case when "
                            "nf.nftipofrete = 'C' then '0' else '1' end as tipo_frete, "
                            "coalesce(nf.nfvlfrete, 0) as vfrete, coalesce(nf.nfvlseguro, "
                            "0) as vseguro, coalesce(nf.nfvloutrasdesp, 0) as vodesp, "
                            "sum(coalesce(nfi.nfibcicms, 0)) as i_vbcicms, ") +
             (tare_ ? QStringLiteral("coalesce(nf.nfvicms, 0)")
                    : QStringLiteral("sum(") + ICMSCreditadoItemSQL() + QLatin1Char(')')) +
             QStringLiteral(" as vicms, sum(coalesce(nfi.nfibcicmsst, 0)) as i_vbcicmsret, "
                            "sum(coalesce(nfi.nfivlicmsst, 0)) as i_vicmsret, "
                            "sum(coalesce(nfi.nfivlipi, 0)) as i_vipi")) +
             ordem);
    ListaCFOP(d, QStringLiteral("lista"), CFOPDoLivro());
    d.Open();

    // The items of those documents, in the documents' order and by CFOP within each. The plain
    // book needs the product's rule by NCM whose origin is its destination, of the company's
    // regime (one line however many such rules there are); the TARE book the tax group of the
    // stock row.
    TQuery i(&dbvux());
    // Cancelled invoices are excluded here though the document list has them, so they get a C020
    // without items. The unit price is divided by the packaging multiple, where null or 0 counts
    // as 1: a price of 24 with a multiple of 12 gives 2.0000. The left join on uve_base keeps an
    // item whose packaging row is missing, whereas the join on est drops one without a stock row.
    Abre(i,
         QStringLiteral("with docs as (") +
             DocumentosBlocoC(documento + QStringLiteral(" as documento, nf.nfcod, ") + tipo +
                              QStringLiteral(" as tipo_op, nf.nfnum")) +
             QStringLiteral(") select nf.nfcod, nfi.nfiprocod, ") +
             (tare_ ? CodigoItemTareSQL() : QStringLiteral("cast(nfi.nfiprocod as text)")) +
             QStringLiteral(
                 " as codigo, round(cast(nfi.nfivlunit as numeric) / "
                 "cast(coalesce(nullif(nfi.nfiuvemult, 0), 1) as numeric), 4) as i_vun, "
                 "coalesce(nfi.nfiqtde, 0) as i_qtde, uve.uveun as i_un, coalesce(nfi.nfivl, "
                 "0) as i_vt, coalesce(nfi.nfivldesc, 0) as i_vdesc, nfi.nficstcod as i_cst, "
                 "nfi.nficfopcod as i_cfop, coalesce(nfi.nfibcicms, 0) as i_vbcicms, "
                 "coalesce(nfi.nfialiqicms, 0) as i_aliqicms, ") +
             ICMSCreditadoItemSQL() +
             QStringLiteral(
                 " as i_vicms, coalesce(nfi.nfibcicmsst, 0) as i_vbcicmsret, "
                 "coalesce(nfi.nfialiqicmsst, 0) as i_aliqicmsret, coalesce(nfi.nfivlicmsst, "
                 "0) as i_vicmsret, coalesce(nfi.nfialiqipi, 0) as i_aliqipi, "
                 "coalesce(nfi.nfivlipi, 0) as i_vipi, nfi.nfiitem as item_tare, ") +
             (tare_ ? QStringLiteral("coalesce(gt.gtpercrbcicms, 0)") : QStringLiteral("0")) +
             QStringLiteral(
                 " as percrbcicms from docs join nf on nf.nfcod = docs.nfcod join opnf on "
                 "opnf.opnfcod = nf.nfopnfcod join nfi on nfi.nfinfcod = nf.nfcod join est on "
                 "est.estprocod = nfi.nfiprocod and est.estempparcod = nfi.nfinfempparcod and "
                 "est.estempparcod = nf.nfempparcod left join uve_base uve on uve.uveprocod = "
                 "nfi.nfiprocod and uve.uvecod = nfi.nfiuvecod") +
             (tare_ ? QStringLiteral(" join gt on gt.gtcod = est.estgtcode") : QString()) +
             QStringLiteral(" where nf.nfsta <> 'EX' and nfi.nficfopcod = any(cast(:lista as "
                            "integer[]))") +
             (tare_ ? QString()
                    // The item's references in the where of the exists, so that the server
                    // joins the rules once (a semi-join) instead of scanning them per item.
                    : QStringLiteral(" and exists (select 1 from pro join trib on trib.tribncm = "
                                     "pro.proncm join emp on emp.empregtribcod = "
                                     "trib.tribregtribcod join gt on gt.gtcod = trib.tribgtcod "
                                     "where pro.procod = nfi.nfiprocod and emp.empparcod = "
                                     "nf.nfempparcod and trib.tribufdest = trib.tribuforig)")) +
             QStringLiteral(" order by docs.documento, docs.tipo_op, docs.nfnum, docs.nfcod, "
                            "nfi.nficfopcod, nfi.nfiseq"));
    ListaCFOP(i, QStringLiteral("lista"), CFOPDoLivro());
    i.Open();

    Titulo(QStringLiteral("REGISTRO C020: DOCUMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE "
                          "PRODUTOR (CODIGO 04)"));
    Titulo(QStringLiteral("REGISTRO C300: ITENS DO DOCUMENTO"));
    const auto dinheiro = [](TQuery &q, const char *coluna) {
        return ValorLivro(q.FieldByName(QLatin1String(coluna)).AsFloat());
    };
    const auto data = [](TQuery &q, const char *coluna) {
        return DataLivro(q.FieldByName(QLatin1String(coluna)).AsDate());
    };
    // With documents 10, 11 (cancelled) and 12, and items of 10, 10 and 12, the walk writes C020
    // and two C300 for 10, a lone C020 for 11, then C020 and one C300 for 12.
    for (; !d.Eof(); d.Next()) {
        const qint64 nota = d.FieldByName(QStringLiteral("nfcod")).AsLargeInt();
        const bool cancelada = ColunaLivro(d, "nfsta") == QLatin1String("EX");
        // A cancelled invoice keeps its identification; everything else is zero.
        const auto valor = [&](const char *coluna) {
            return cancelada ? ValorLivro(0) : dinheiro(d, coluna);
        };
        const auto zeroSeCancelada = [&](const char *coluna) {
            return cancelada ? QStringLiteral("0") : ColunaLivro(d, coluna);
        };
        const qint64 parceiro = d.FieldByName(QStringLiteral("nfparcod")).AsLargeInt();
        // The third field is the opposite of the operation type: type "0" writes "1" and type "1"
        // writes "0". A cancelled invoice has "0" there and an empty participant, but keeps its
        // series, number, dates and operation. The order of this list is the layout of the record.
        QStringList c020{
            QStringLiteral("C020"),
            zeroSeCancelada("tipo_op"),
            cancelada ? QStringLiteral("0")
                      : (ColunaLivro(d, "tipo_op") == QLatin1String("0") ? QStringLiteral("1")
                                                                         : QStringLiteral("0")),
            cancelada ? QString()
                      : (tare_ ? QString::number(parceiro) : CodigoParticipante(parceiro)),
            QStringLiteral("55"),
            cancelada ? QStringLiteral("02") : QStringLiteral("00"),
            ColunaLivro(d, "nfserie"),
            ColunaLivro(d, "nfnum"),
            data(d, "nfdtemi"),
            data(d, "nfcadhorario"),
            ColunaLivro(d, "nfopnfcod"),
            valor("i_vcont"),
            zeroSeCancelada("pagamento"),
            valor("vdesc"),
            valor("i_vpro"),
            zeroSeCancelada("tipo_frete"),
            valor("vfrete"),
            valor("vseguro"),
            valor("vodesp"),
            valor("i_vbcicms"),
            valor("vicms"),
            valor("i_vbcicmsret"),
            valor("i_vicmsret"),
            valor("i_vipi"),
            QString()};
        if (tare_)
            c020.append(QStringLiteral("1"));
        a.Grava(bloco, c020);

        // Numbers the lines from 1 again for each invoice.
        int linha = 0;
        // Takes the items while they belong to the current invoice and stops, without consuming
        // it, at the first one that does not. That row waits for its own document. An item whose
        // document never comes would hold the cursor there until the end, which the test after the
        // loop turns into an exception.
        for (; !i.Eof() && i.FieldByName(QStringLiteral("nfcod")).AsLargeInt() == nota; i.Next()) {
            QStringList c300{QStringLiteral("C300"),
                             QString::number(++linha),
                             CodigoPreenchido(ColunaLivro(i, "codigo"), 10),
                             QuantidadeLivro(i.FieldByName(QStringLiteral("i_vun")).AsFloat()),
                             QuantidadeLivro(i.FieldByName(QStringLiteral("i_qtde")).AsFloat()),
                             ColunaLivro(i, "i_un"),
                             dinheiro(i, "i_vt"),
                             dinheiro(i, "i_vdesc"),
                             QStringLiteral("0"),
                             QString(),
                             QString(),
                             QString(),
                             ColunaLivro(i, "i_cst"),
                             ColunaLivro(i, "i_cfop"),
                             dinheiro(i, "i_vbcicms"),
                             dinheiro(i, "i_aliqicms"),
                             dinheiro(i, "i_vicms"),
                             dinheiro(i, "i_vbcicmsret"),
                             dinheiro(i, "i_aliqicmsret"),
                             dinheiro(i, "i_vicmsret"),
                             QString(),
                             dinheiro(i, "i_vt"),
                             dinheiro(i, "i_aliqipi"),
                             dinheiro(i, "i_vipi")};
            // Exactly the three additional fields that C005 announces for C300. percrbcicms comes
            // from the gt row of the product's stock record, or 0 when it is null.
            if (tare_)
                c300 << QStringLiteral("1") << ColunaLivro(i, "item_tare")
                     << dinheiro(i, "percrbcicms");
            a.Grava(bloco, c300);
        }
    }
    // Both statements walk the same documents in the same order: an item left over is a fault.
    if (!i.Eof())
        throw EArquivoFiscal(QStringLiteral("Item da nota %1 fora da ordem dos documentos.")
                                 .arg(ColunaLivro(i, "nfcod")));
}

namespace {

// The partial values that E020 and E025 share (each item's amount rounded to two places).
QString ValoresParciaisSQL()
{
    // Rounding comes before the sum so that totals match the lines under any grouping. Two amounts
    // of 1.005 give 1.01 + 1.01 = 2.02, while rounding their sum would give 2.01. As E020 and E025
    // use the same expressions over the same items, the E025 lines of an invoice add up to its
    // E020.
    return QStringLiteral("sum(") + TGeradorLivroEletronico::ValorContabilItemSQL() +
           QStringLiteral(") as i_vcont, sum(") + ItemArredondado(QStringLiteral("nfi.nfivl")) +
           QStringLiteral(") as i_vpro, sum(") + ItemArredondado(QStringLiteral("nfi.nfibcicms")) +
           QStringLiteral(") as i_vbcicms, sum(") +
           TGeradorLivroEletronico::ICMSCreditadoItemSQL() + QStringLiteral(") as i_vicms, sum(") +
           ItemArredondado(QStringLiteral("nfi.nfibcicmsst")) +
           QStringLiteral(") as i_vbcicmsret, sum(") +
           ItemArredondado(QStringLiteral("nfi.nfivlicmsst")) +
           QStringLiteral(") as i_vicmsret, sum(") +
           ItemArredondado(QStringLiteral("nfi.nfivlipi")) + QStringLiteral(") as i_vipi, sum(") +
           ItemArredondado(QStringLiteral("nfi.nfivlisento")) + QStringLiteral(" + ") +
           ItemArredondado(QStringLiteral("nfi.nfivloutros")) + QStringLiteral(") as i_visento");
}

} // namespace

// Computes several filtered sums over one set of invoices and returns them in the order of somas,
// so callers read the result by position. notas is the condition that follows "where", normally
// from NotasEscrituradas. The statement joins just nf, opnf and nfi, so a Condicao that needs
// another table has to bring its own subquery. It prepares consulta_ again, so no caller may be in
// the middle of reading it.
std::vector<double> TGeradorLivroEletronico::SomasItens(const QString &notas,
                                                        const std::vector<TSomaItens> &somas)
{
    QStringList colunas;
    // The replacements run one after the other, so the text of Valor must not contain a marker
    // such as %2. An empty Condicao leaves nothing behind; otherwise it is joined to the CFOP test
    // with "and", inside the filter of this sum alone.
    for (size_t i = 0; i < somas.size(); ++i)
        colunas.append(QStringLiteral("coalesce(sum(%1) filter (where nfi.nficfopcod = "
                                      "any(cast(:lista%2 as integer[]))%3), 0) as soma%2")
                           .arg(ItemArredondado(somas[i].Valor))
                           .arg(i)
                           .arg(somas[i].Condicao.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" and ") + somas[i].Condicao));
    TQuery &q = *consulta_;
    Abre(q, QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
                               "nfi.nfinfcod = nf.nfcod where") +
                notas);
    for (size_t i = 0; i < somas.size(); ++i)
        ListaCFOP(q, QStringLiteral("lista%1").arg(i), somas[i].Lista);
    // Aggregates without a group by give a single row even for an empty period, and the coalesce
    // makes its sums 0, so the result has one value for each entry of somas.
    q.Open();
    std::vector<double> valores;
    for (size_t i = 0; i < somas.size(); ++i)
        valores.push_back(q.FieldByName(QStringLiteral("soma%1").arg(i)).AsFloat());
    return valores;
}

// Writes the postings of the invoices first and then the assessment: E300 states the period, and
// the records after it give the totals by CFOP, the adjustments, the amounts to collect and the
// final balance. Each step finishes with consulta_ before the next one prepares it.
void TGeradorLivroEletronico::GeraBlocoE()
{
    GeraRegistrosE020();
    Titulo(QStringLiteral("REGISTRO E300: PERIODO DA APURACAO DO ICMS"));
    arquivo_->Grava(QStringLiteral("E"),
                    {QStringLiteral("E300"), DataLivro(Opcoes.Inicio), DataLivro(Opcoes.Fim)});
    GeraRegistroE310();
    GeraRegistroE340();
    GeraRegistroE350();
    GeraRegistroE360();
}

// Pairs each E020 with its E025 lines by the same side-by-side walk as GeraBlocoC. Both statements
// take their source and conditions from documentos, so they see the same items and differ only in
// the grouping.
void TGeradorLivroEletronico::GeraRegistrosE020()
{
    // Booked invoices (never a cancelled one), with or without a sales order; the partial
    // values by CFOP and rate of each, in the same order of documents.
    const QString documentos =
        QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
                       "nfi.nfinfcod = nf.nfcod join par on par.parcod = nf.nfparcod where") +
        NotasEscrituradas() +
        QStringLiteral(" and nfi.nficfopcod = any(cast(:lista as integer[]))");
    // Selected in both statements because the order by relies on these two columns; in the second
    // one they are there for the sorting alone and are not written.
    const QString chave = QLatin1String(DocumentoSQL) + QStringLiteral(" as documento, ") +
                          QLatin1String(TipoOperacaoSQL) + QStringLiteral(" as tipo_op");
    TQuery &d = *consulta_;
    Abre(d, QStringLiteral("select ") + chave +
                QStringLiteral(", nf.nfcod, nf.nfnum, nf.nfparcod, nf.nfserie, nf.nfdtemi, "
                               "nf.nfcadhorario, ") +
                ValoresParciaisSQL() + documentos +
                QStringLiteral(" group by nf.nfcod, opnf.opnfcod order by documento, tipo_op, "
                               "nfnum, nfcod"));
    ListaCFOP(d, QStringLiteral("lista"), CFOPDoLivro());
    d.Open();
    // A second query, since consulta_ is still delivering the documents while these lines are
    // read.
    TQuery p(&dbvux());
    // A null rate is treated as 0 before the grouping, so it falls together with a real 0. An
    // invoice with 5102 at 12, 5102 at 17 and 5405 at 0 gives three E025 lines, in that order.
    Abre(p, QStringLiteral("select nf.nfcod, nfi.nficfopcod as i_cfop, "
                           "coalesce(nfi.nfialiqicms, 0) as i_aliqicms, ") +
                ValoresParciaisSQL() + QLatin1Char(',') + chave + documentos +
                QStringLiteral(" group by nf.nfcod, opnf.opnfcod, nfi.nficfopcod, i_aliqicms "
                               "order by documento, tipo_op, nf.nfnum, nf.nfcod, "
                               "nfi.nficfopcod, i_aliqicms"));
    ListaCFOP(p, QStringLiteral("lista"), CFOPDoLivro());
    p.Open();

    Titulo(QStringLiteral("REGISTRO E020: LANCAMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE "
                          "PRODUTOR (CODIGO 04)"));
    Titulo(QStringLiteral("REGISTRO E025: VALORES PARCIAIS DO LANCAMENTO"));
    const auto dinheiro = [](TQuery &q, const char *coluna) {
        return ValorLivro(q.FieldByName(QLatin1String(coluna)).AsFloat());
    };
    const QString bloco = QStringLiteral("E");
    const QString zero = ValorLivro(0);
    for (; !d.Eof(); d.Next()) {
        const qint64 nota = d.FieldByName(QStringLiteral("nfcod")).AsLargeInt();
        arquivo_->Grava(bloco, {QStringLiteral("E020"),
                                ColunaLivro(d, "tipo_op"),
                                QStringLiteral("0"),
                                ColunaLivro(d, "nfparcod"),
                                QStringLiteral("01"),
                                QStringLiteral("00"),
                                ColunaLivro(d, "nfserie"),
                                ColunaLivro(d, "nfnum"),
                                DataLivro(d.FieldByName(QStringLiteral("nfdtemi")).AsDate()),
                                QString(),
                                DataLivro(d.FieldByName(QStringLiteral("nfcadhorario")).AsDate()),
                                dinheiro(d, "i_vcont"),
                                dinheiro(d, "i_vbcicms"),
                                dinheiro(d, "i_vicms"),
                                dinheiro(d, "i_vicmsret"),
                                zero,
                                QStringLiteral("00"),
                                dinheiro(d, "i_visento"),
                                zero,
                                dinheiro(d, "i_vpro"),
                                dinheiro(d, "i_vipi"),
                                zero,
                                zero,
                                QString()});
        // Consumes the lines of the current invoice and leaves the first line of the next one for
        // the following turn, so p moves through its rows once.
        for (; !p.Eof() && p.FieldByName(QStringLiteral("nfcod")).AsLargeInt() == nota; p.Next())
            arquivo_->Grava(
                bloco, {QStringLiteral("E025"), ColunaLivro(p, "i_cfop"), dinheiro(p, "i_vcont"),
                        dinheiro(p, "i_vbcicms"), dinheiro(p, "i_aliqicms"), dinheiro(p, "i_vicms"),
                        dinheiro(p, "i_vicmsret"), QString(), dinheiro(p, "i_visento"), QString(),
                        dinheiro(p, "i_vpro"), dinheiro(p, "i_vipi"), QString(), QString()});
    }
    if (!p.Eof())
        throw EArquivoFiscal(QStringLiteral("Valores da nota %1 fora da ordem dos documentos.")
                                 .arg(ColunaLivro(p, "nfcod")));
}

// Sums the invoices of E020 by CFOP, with the same conditions, CFOP list and per-item rounding.
// The total of a column here therefore equals the total of the matching column over the E020
// records.
void TGeradorLivroEletronico::GeraRegistroE310()
{
    TQuery &q = *consulta_;
    Abre(q, QStringLiteral("select nfi.nficfopcod, sum(") + ValorContabilItemSQL() +
                QStringLiteral(") as vcont, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfibcicms")) +
                QStringLiteral(") as vbcicms, sum(") + ICMSCreditadoItemSQL() +
                QStringLiteral(") as vicms, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfivlicmsst")) +
                QStringLiteral(") as vicmsst, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfivlisento")) + QStringLiteral(" + ") +
                ItemArredondado(QStringLiteral("nfi.nfivloutros")) +
                QStringLiteral(") as visento from nf join opnf on opnf.opnfcod = nf.nfopnfcod "
                               "join nfi on nfi.nfinfcod = nf.nfcod join par on par.parcod = "
                               "nf.nfparcod where") +
                NotasEscrituradas() +
                QStringLiteral(" and nfi.nficfopcod = any(cast(:lista as integer[])) group by "
                               "nfi.nficfopcod order by nfi.nficfopcod"));
    ListaCFOP(q, QStringLiteral("lista"), CFOPDoLivro());
    q.Open();
    Titulo(QStringLiteral("REGISTRO E310: CONSOLIDAÇÃO DOS VALORES DO ICMS POR CFOP"));
    const auto dinheiro = [&q](const char *coluna) {
        return ValorLivro(q.FieldByName(QLatin1String(coluna)).AsFloat());
    };
    for (; !q.Eof(); q.Next())
        arquivo_->Grava(QStringLiteral("E"),
                        {QStringLiteral("E310"), ColunaLivro(q, "nficfopcod"), dinheiro("vcont"),
                         dinheiro("vbcicms"), dinheiro("vicms"), dinheiro("vicmsst"), ValorLivro(0),
                         dinheiro("visento"), ValorLivro(0)});
}

// Gathers the adjustments, adds the credit typed by the user, sorts them by code and writes those
// above zero. The sums come from SomasItens in a single statement, and the position of an entry in
// ajustes links its code and description to its value.
void TGeradorLivroEletronico::GeraRegistroE340()
{
    // A code and description together with the sum that gives its amount. The description is held
    // as UTF-8 text because some have accents, and it is decoded when the line is built.
    struct TAjuste
    {
        const char *Codigo;
        const char *Descricao;
        TSomaItens Soma;
    };
    const QString icms = QStringLiteral("nfi.nfivlicms");
    const QString st = QStringLiteral("nfi.nfivlicmsst");
    const TCFOPLivroEletronico &l = CFOPLivroEletronico();
    const char *const internas = "Debito: saídas internas";
    const char *const interestaduais = "Debito: saídas interestaduais";
    const char *const stInternas = "Debito: saidas internas com ICMS da substituicao tributaria";
    const char *const stInterestaduais =
        "Debito: saidas interestaduais com ICMS da substituicao tributaria";
    std::vector<TAjuste> ajustes;
    if (!tare_) {
        ajustes = {
            {"000", internas, {icms, l.CFOPSaidasInternas}},
            {"001", interestaduais, {icms, l.CFOPSaidasInterestaduais}},
            {"002", stInternas, {st, l.CFOPSaidasSTInternas}},
            {"003", stInterestaduais, {st, l.CFOPSaidasSTInterestaduais}},
            {"300", "Credito: entradas internas", {icms, l.CFOPEntradasInternas}},
            {"301", "Credito: entradas interestaduais", {icms, l.CFOPEntradasInterestaduais}}};
    } else {
        // The same CFOP may serve several codes, as the sums do not exclude one another: the ICMS
        // of an entry counts in 299 and also in 300 or 301. For 102, the stock row is tested with
        // exists instead of a join, so the value of an item cannot be multiplied by the number of
        // rows found.
        ajustes = {
            {"000", internas, {icms, CFOPTare::SaidasInternas}},
            {"001", interestaduais, {icms, CFOPTare::SaidasInterestaduaisAjuste}},
            {"002", stInternas, {st, {5403}}},
            {"003", stInterestaduais, {st, {6403}}},
            {"102",
             "Outro debito: pagamento de debito proprio - TARE",
             {QStringLiteral("nfi.nfivl * nfi.nfialiqtare / 100"), CFOPTare::Tare,
              QStringLiteral("exists (select 1 from est where est.estprocod = nfi.nfiprocod "
                             "and est.estempparcod = nfi.nfinfempparcod)")}},
            {"299",
             "Outros estornos de creditos - Estorno das Entradas",
             {icms, CFOPTare::Entradas}},
            {"300", "Credito: entradas internas", {icms, CFOPTare::EntradasInternas}},
            {"301", "Credito: entradas interestaduais", {icms, CFOPTare::EntradasInterestaduais}},
            {"599", "Outros estornos de debitos - Estorno das Saidas", {icms, CFOPTare::Saidas}}};
    }
    // Copied in the order of ajustes, which has to stay unchanged until valores has been matched
    // back to it below.
    std::vector<TSomaItens> somas;
    for (const TAjuste &a : ajustes)
        somas.push_back(a.Soma);
    const std::vector<double> valores = SomasItens(NotasEscrituradas(), somas);
    struct TLinhaAjuste
    {
        QString Codigo;
        double Valor;
        QString Descricao;
    };
    std::vector<TLinhaAjuste> linhas;
    for (size_t i = 0; i < ajustes.size(); ++i)
        linhas.push_back({QLatin1String(ajustes[i].Codigo), valores[i],
                          QString::fromUtf8(ajustes[i].Descricao)});
    // The one amount that comes from the options and not from the invoices. It is added here
    // because it has no CFOP list for SomasItens.
    linhas.push_back({QStringLiteral("499"), double(ValorInteiroDigitado(Opcoes.OutrosCreditos)),
                      QStringLiteral("Outros créditos")});
    // Code 499 was appended last but belongs before 599 in the TARE book. The codes are all three
    // digits long, so comparing them as text gives their numeric order.
    std::sort(linhas.begin(), linhas.end(),
              [](const TLinhaAjuste &a, const TLinhaAjuste &b) { return a.Codigo < b.Codigo; });
    Titulo(QStringLiteral("REGISTRO E340: AJUSTES DA APURAÇÃO DO ICMS"));
    // Zero and negative amounts produce no record.
    for (const TLinhaAjuste &a : linhas)
        if (a.Valor > 0)
            arquivo_->Grava(QStringLiteral("E"),
                            {QStringLiteral("E340"), a.Codigo, ValorLivro(a.Valor), QString(),
                             QString(), QStringLiteral("0"), a.Descricao, a.Codigo});
}

// Writes the substitution tax to collect, summed by code and, in the TARE book, by state. The
// where lets through only the two substitution lists, so the else branch of the case, '999',
// stands for the interstate exits and '002' for the internal ones. The plain book selects an empty
// state and gets at most one line per code.
void TGeradorLivroEletronico::GeraRegistroE350()
{
    const QDate vencimento = VencimentoSubstituicao(Opcoes.Fim);
    const QString descricao =
        QStringLiteral("ICMS da substituição tributária pelas saídas para o Estado");
    // The conditional yields a temporary list, and binding it to a const reference keeps it alive
    // until the method ends, so it can still be bound to the statement further down.
    const QList<int> &stInternas =
        tare_ ? QList<int>{5403} : CFOPLivroEletronico().CFOPSaidasSTInternas;
    const QList<int> &stInterestaduais =
        tare_ ? QList<int>{6403} : CFOPLivroEletronico().CFOPSaidasSTInterestaduais;
    TQuery &q = *consulta_;
    // The TARE book by the participant's state: a client's delivery municipality, else the
    // party's own.
    Abre(q, QStringLiteral(
                "select case when nfi.nficfopcod = any(cast(:internas as integer[])) then '002' "
                "else '999' end as codigo, ") +
                (tare_ ? QStringLiteral("coalesce(mcli.munufsigla, mpar.munufsigla, '')")
                       : QStringLiteral("''")) +
                QStringLiteral(" as uf, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfivlicmsst")) +
                QStringLiteral(") as valor from nf join opnf on opnf.opnfcod = nf.nfopnfcod join "
                               "nfi on nfi.nfinfcod = nf.nfcod") +
                (tare_ ? QStringLiteral(" join par on par.parcod = nf.nfparcod left join cli on "
                                        "cli.cliparcod = nf.nfparcod left join mun mcli on "
                                        "mcli.muncod = cli.climuncodent left join mun mpar on "
                                        "mpar.muncod = par.parmuncod")
                       : QString()) +
                QStringLiteral(" where") + NotasEscrituradas() +
                QStringLiteral(" and (nfi.nficfopcod = any(cast(:internas as integer[])) or "
                               "nfi.nficfopcod = any(cast(:interestaduais as integer[])))"
                               " group by codigo, uf order by codigo, uf"));
    ListaCFOP(q, QStringLiteral("internas"), stInternas);
    ListaCFOP(q, QStringLiteral("interestaduais"), stInterestaduais);
    q.Open();
    Titulo(QStringLiteral("REGISTRO E350: OBRIGAÇÕES DO ICMS A RECOLHER"));
    for (; !q.Eof(); q.Next()) {
        const double valor = q.FieldByName(QStringLiteral("valor")).AsFloat();
        // A group whose tax adds up to zero or less is passed over.
        if (valor <= 0)
            continue;
        // The code decides the two fields that differ: an internal line leaves the state empty, an
        // interstate one writes it.
        const bool interna = ColunaLivro(q, "codigo") == QLatin1String("002");
        arquivo_->Grava(QStringLiteral("E"),
                        {QStringLiteral("E350"), ColunaLivro(q, "codigo"), ValorLivro(valor),
                         DataLivro(vencimento),
                         interna ? QStringLiteral("1350") : QStringLiteral("100048"),
                         interna ? QString() : ColunaLivro(q, "uf"), QString(), QStringLiteral("0"),
                         descricao, QStringLiteral("000")});
    }
}

// Fills the fields of E360 from the sums, with no database access. In the plain book, exits of
// 1000, entries of 600, other credits of 50 and a previous balance of 100 give debits [4] = 1000,
// credits [10] = 750 and 250 due in [12] and [14]. In the TARE book entries and exits stand on
// both sides and cancel out: exits of 1000, entries of 600 and Tare 30 give 1630 against 1600, so
// 30 remains.
TApuracaoICMS TGeradorLivroEletronico::Apuracao(bool tare, const TSomasApuracao &s,
                                                double outrosCreditos, double saldoAnterior)
{
    // The braces start the values at zero, which matters for 15 and 17 to 20: they are not
    // assigned below, yet GeraRegistroE360 writes them.
    TApuracaoICMS a{};
    a.Valores[1] = s.Saidas;
    a.Valores[2] = tare ? s.Tare : 0;
    a.Valores[3] = tare ? s.Entradas : 0;
    a.Valores[4] = a.Valores[1] + a.Valores[2] + a.Valores[3];
    a.Valores[5] = s.Entradas;
    a.Valores[6] = outrosCreditos;
    a.Valores[7] = tare ? s.Saidas : 0;
    a.Valores[8] = a.Valores[5] + a.Valores[6] + a.Valores[7];
    a.Valores[9] = saldoAnterior;
    a.Valores[10] = a.Valores[8] + a.Valores[9];
    // At most one of the two balances is above zero: [11] holds what the credits exceed, [12] what
    // the debits exceed. When both sides are equal, both conditions hold and both results are 0.
    a.Valores[11] = a.Valores[10] >= a.Valores[4] ? a.Valores[10] - a.Valores[4] : 0;
    a.Valores[12] = a.Valores[4] >= a.Valores[10] ? a.Valores[4] - a.Valores[10] : 0;
    a.Valores[13] = 0;
    a.Valores[14] = a.Valores[12] - a.Valores[13];
    a.Valores[16] = s.STInternas;
    a.Valores[21] = s.STInterestaduais;
    return a;
}

// Computes the five sums, passes them to Apuracao with the amounts typed by the user and writes
// the result as one record.
void TGeradorLivroEletronico::GeraRegistroE360()
{
    const QString icms = QStringLiteral("nfi.nfivlicms");
    const QString st = QStringLiteral("nfi.nfivlicmsst");
    const QString especieNF = QStringLiteral("nf.nfespecie = 'NF'");
    const TCFOPLivroEletronico &l = CFOPLivroEletronico();
    std::vector<TSomaItens> somas;
    // The sums are passed on by position, as exits, TARE debit, entries and the two substitution
    // taxes, so both variants need five entries in this order. The plain book has no TARE debit
    // and fills that place with a constant 0 over an empty CFOP list, which keeps the entries at
    // position 2.
    if (!tare_)
        somas = {{icms, l.CFOPSaidas},
                 {QStringLiteral("0"), {}},
                 {icms, l.CFOPEntradas, especieNF},
                 {st, l.CFOPSaidasInternas},
                 {st, l.CFOPSaidasInterestaduais}};
    else
        somas = {{icms, CFOPTare::Saidas},
                 {QStringLiteral("nfi.nfivl * nfi.nfialiqtare / 100"), CFOPTare::Tare,
                  especieNF + QStringLiteral(" and exists (select 1 from est where "
                                             "est.estprocod = nfi.nfiprocod and "
                                             "est.estempparcod = nfi.nfinfempparcod)")},
                 {icms, CFOPTare::Entradas, especieNF},
                 {st, {5403}},
                 {st, {6403}}};
    // The invoices are selected without a test of the species, and the sums that need one carry it
    // in their own condition. Entries and the TARE debit thus count just 'NF' invoices, while the
    // exits and the substitution taxes take the other species too.
    const std::vector<double> v = SomasItens(NotasEscrituradas(false, true), somas);
    const TApuracaoICMS a =
        Apuracao(tare_, {v[0], v[1], v[2], v[3], v[4]}, ValorDigitado(Opcoes.OutrosCreditos),
                 ValorDigitado(Opcoes.SaldoCredorAnterior));
    Titulo(QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));
    QStringList campos{QStringLiteral("E360")};
    // Valores is used from index 1, so that the index is the position of the amount after the
    // record code; element 0 is not written.
    for (int i = 1; i <= 21; ++i)
        campos.append(ValorLivro(a.Valores[i]));
    arquivo_->Grava(QStringLiteral("E"), campos);
}
