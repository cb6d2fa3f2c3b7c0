/*
 * Writes one company's fiscal book for a period, block by block from 0 to 9. Each block method
 * opens its block, runs its queries, hands the records to arquivo_ as lists of fields and closes
 * the block, while titles go to an optional log. Every query is prepared by Abre, which binds the
 * period and the filters, and most invoice selections grow from the text of NotasDoFiltro, so the
 * registers rest on the same notes. Totals by CFOP group come from SomasPorGrupo. No total is
 * carried from one block to another: a register that needs sums queries them anew.
 */
#include "fiscal/book/ArquivoAtoCotepe.h"

#include "core/data/Conexao.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/EventosContabil.h"
#include "fiscal/book/GeradorLivroEletronico.h"
#include "fiscal/book/LivroPipe.h"
#include "platform/db/TQuery.h"

#include <vector>

namespace {

const QString Bloco0 = QStringLiteral("0");

QString Coluna(TQuery &q, const char *coluna)
{
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

// Amounts pass through ValorLivro so that they are written in the book's number format rather than
// as the database driver would print them.
QString ValorColuna(TQuery &q, const char *coluna)
{
    return ValorLivro(q.FieldByName(QLatin1String(coluna)).AsFloat());
}

// The columns of a participant as the three parts of the selection read them. A foreign
// municipality (IBGE 9999999) has no state and is written as 0. The document is told by its
// count of digits, as 0150 writes it.
const char *const ColunasParticipante =
    "par.parcod, par.pardes, par.parcnpjcpf, mun.mundes, case when mun.muncod = 9999999 then '' "
    "else mun.munufsigla end as munufsigla, par.parierg, case when mun.muncod = 9999999 then 0 "
    "else mun.muncod end as muncodibge, par.parcep, par.parrua, par.parbai, par.parfone, "
    "par.parfax, case when length(regexp_replace(coalesce(par.parcnpjcpf, ''), '[^0-9]', '', "
    "'g')) in (11, 14) and par.parierg is not null and par.parierg <> 'ISENTO' then '1' else '0' "
    "end as contribicms, pais.paiscodibge";

// A party's municipality and country, left-joined: a party without them keeps its lines.
const char *const LocalParticipante =
    " left join mun on mun.muncod = par.parmuncod left join pais on pais.paiscod = par.parpaiscod";

// The freight bills and protocolled CT-e of the period, as a select of `coluna`.
QString TransportesDoPeriodo(const char *colunaFrete, const char *colunaCTe)
{
    // Each half gives a single column, because union matches columns by position and the callers
    // place the result inside an in (...). A CT-e counts when its status is not 'AA' and at least
    // one of the four protocol columns is filled. GeraBlocoD repeats these conditions in its own
    // statement, so change both together: otherwise D020 could name a party or an operation that
    // 0150 or 0400 does not list. The column names are pasted into the text, not bound, so pass
    // constants.
    return QStringLiteral("select %1 from cfrete where cfrete_demi between :inicio and :fim and "
                          "cfrete_empparcod = :empresa union select %2 from cte join ctexml on "
                          "ctexml.ctexmlctecod = cte.ctecod where cte.ctesta <> 'AA' and "
                          "cte.ctedtemi between :inicio and :fim and cte.cteempparcod = :empresa "
                          "and (coalesce(ctexml.ctexml_infdeneg_nprot, '') <> '' or "
                          "coalesce(ctexml.ctexml_infinut_nprot, '') <> '' or "
                          "coalesce(ctexml.ctexml_infcanc_nprot, '') <> '' or "
                          "coalesce(ctexml.ctexml_infprot_nprot, '') <> '')")
        .arg(QLatin1String(colunaFrete), QLatin1String(colunaCTe));
}

// The service notes of the period: `serv` with its operation.
const char *const ServicosDoPeriodo = " from serv join opnf on opnf.opnfcod = serv.servopnfcod";
// The text starts with a blank and carries no where of its own, which each caller supplies. The
// cast to date lets between include notes registered at any hour of the last day: as a timestamp,
// 14:00 on that day would fall after a :fim taken as midnight.
const char *const CondicaoServicos =
    " cast(serv.servcadhorario as date) between :inicio and :fim and serv.servempparcod = "
    ":empresa";

} // namespace

// Turns the four check marks into operation type codes without repeats. With only OutrasSaidas and
// OutrasEntradas marked the result is BO, DF, SR, TF, DC, DB, AR: the second group's BO, SR and TF
// are already there. With nothing marked the list is empty, and a statement filtered by it selects
// no invoice.
QStringList TTiposOperacaoAtoCotepe::Codigos() const
{
    QStringList codigos;
    const auto junta = [&codigos](bool marcado, std::initializer_list<const char *> tipos) {
        if (!marcado)
            return;
        for (const char *t : tipos)
            if (!codigos.contains(QLatin1String(t)))
                codigos.append(QLatin1String(t));
    };
    junta(Vendas, {"VE", "VI", "VV"});
    junta(Compras, {"CO", "IM"});
    junta(OutrasSaidas, {"BO", "DF", "SR", "TF"});
    junta(OutrasEntradas, {"BO", "DC", "DB", "SR", "TF", "AR"});
    return codigos;
}

// The filter is checked here, before any record is written. The queries merely compare it with the
// operation's nature, so a wrong letter would otherwise show up only as notes absent from the
// book.
TGeradorAtoCotepe::TGeradorAtoCotepe(TArquivoLivroPipe &arquivo, const TOpcoesAtoCotepe &opcoes)
    : arquivo_(arquivo), opcoes_(opcoes)
{
    const QString &n = opcoes_.FiltroNatureza;
    if (!n.isEmpty() && n != QLatin1String("E") && n != QLatin1String("S"))
        throw EArquivoFiscal(
            QStringLiteral("Filtro de natureza inválido: \"%1\" (use E, S ou vazio).").arg(n));
}

// Returns a piece of SQL, not a value: both arguments are column expressions pasted into it. Type
// 'LR' gives '3' for code '02', '4' for '03' and '2' for any other code; type 'LP' gives '1'
// whatever the code; other types give an empty text.
QString TGeradorAtoCotepe::RegimeFederalSQL(const QString &tipo, const QString &cst)
{
    return QStringLiteral("case %1 when 'LR' then case %2 when '02' then '3' when '03' then '4' "
                          "else '2' end when 'LP' then '1' else '' end")
        .arg(tipo, cst);
}

// Prepares a statement with the book's common parameters. Callers then bind the parameters that
// are their own, such as CFOP lists, and call Open themselves.
void TGeradorAtoCotepe::Abre(TQuery &consulta, const QString &sql) const
{
    PreparaConsultaLivro(consulta, sql, opcoes_.Inicio, opcoes_.Fim, opcoes_.FiltroNatureza);
    // FindParam is used because not every statement mentions :tipos. The value is a PostgreSQL
    // array literal, for example {VE,VI,VV}, which the statement casts to text[]; an empty list
    // gives {}, which matches nothing.
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("tipos")))
        p->SetAsString(QLatin1Char('{') + opcoes_.TiposOperacao.Codigos().join(QLatin1Char(',')) +
                       QLatin1Char('}'));
}

// Builds the from and where parts shared by the invoice registers. The join with nfi yields one
// row per item, so a caller that wants each note or party once must group, use union or put the
// result inside an in (...). The text in juncoes comes after nf, opnf and nfi and may refer to all
// three. As the result ends inside the where clause, callers can append further conditions
// starting with " and", or a group by.
QString TGeradorAtoCotepe::NotasDoFiltro(const QString &juncoes, bool canceladas,
                                         bool qualquerEspecie)
{
    // The species, status, nature and type conditions sit in the on clause of the join. Because
    // the join is inner, they filter just as they would in the where clause. The period is
    // compared with the registration date, not the issue date.
    return QStringLiteral(" from nf join opnf on nf.nfopnfcod = opnf.opnfcod") +
           (qualquerEspecie ? QString() : QStringLiteral(" and nf.nfespecie = 'NF'")) +
           QStringLiteral(" and opnf.opnfsta in ('GC', 'C') and opnf.opnftopnfcod <> 'AJ' and "
                          "(:natureza = '' or opnf.opnfnat = :natureza) and opnf.opnftopnfcod = "
                          "any(cast(:tipos as text[]))") +
           (canceladas ? QString() : QStringLiteral(" and nf.nfsta <> 'EX'")) +
           QStringLiteral(" join nfi on nf.nfcod = nfi.nfinfcod") + juncoes +
           QStringLiteral(" where cast(nf.nfcadhorario as date) between :inicio and :fim and "
                          "nf.nfempparcod = :empresa and nf.nfcod > 0");
}

// The opening record's code is the block's letter followed by 001, so "C" gives C001. The list in
// campos holds what follows the code, which differs between blocks: A and B add the company's
// municipality.
void TGeradorAtoCotepe::AbreBloco(const QString &bloco, const QStringList &campos)
{
    const QString registro = bloco + QStringLiteral("001");
    Titulo(QStringLiteral("REGISTRO %1: ABERTURA DO BLOCO %2").arg(registro, bloco));
    arquivo_.Grava(bloco, QStringList{registro} + campos);
}

// Call this after the block's last record, as it writes the closing one, for example C990 for
// block C.
void TGeradorAtoCotepe::EncerraBloco(const QString &bloco)
{
    const QString registro = bloco + QStringLiteral("990");
    Titulo(QStringLiteral("REGISTRO %1: ENCERRAMENTO DO BLOCO %2").arg(registro, bloco));
    arquivo_.GravaEncerramento(bloco, registro);
}

// Titles go to the log callback alone and never into the file. The callback may be left unset, in
// which case the run is silent.
void TGeradorAtoCotepe::Titulo(const QString &titulo) const
{
    if (opcoes_.Log)
        opcoes_.Log(titulo);
}

// The order of the calls is the order of the records in the file. GeraRegistro0000 must come
// first, because it writes the file's opening record and then the block's own opening, 0001; that
// is why this block does not use AbreBloco.
void TGeradorAtoCotepe::GeraBloco0()
{
    GeraRegistro0000();
    GeraRegistro0100();
    Titulo(QStringLiteral("REGISTRO 0125: DADOS DO TECNICO/EMPRESA"));
    arquivo_.Grava(Bloco0, CamposSoftwareHouse());
    GeraParticipantes();
    GeraItens();
    GeraRegistro0400();
    GeraRegistro0450();
    EncerraBloco(Bloco0);
}

// A single row of the company feeds both 0000 and 0005, so the query has to stay open until the
// last of the three records is written. The municipality is left-joined: a company without one
// still gets its opening record, with no state or municipality code.
void TGeradorAtoCotepe::GeraRegistro0000()
{
    TQuery q(&dbvux());
    Abre(q, QStringLiteral("select pardes, parcnpjcpf, parierg, munufsigla, muncod as muncodibge, "
                           "parfan, parcep, parrua, parbai, parfone, parfax, paremail from par "
                           "left join mun on parmuncod = muncod where parcod = :empresa"));
    q.Open();
    Titulo(QStringLiteral(
        "REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E IDENTIFICACAO DO CONTRIBUINTE"));
    // Fields are told apart by position alone. The empty strings hold the places of fields that
    // are not filled, and removing one would shift everything after it. A Finalidade of 1 is
    // written as "01" and any other value as "00".
    arquivo_.Grava(Bloco0, {QStringLiteral("0000"), QStringLiteral("LFPD"), QStringLiteral("003"),
                            QStringLiteral("002"),
                            opcoes_.Finalidade == 1 ? QStringLiteral("01") : QStringLiteral("00"),
                            DataLivro(opcoes_.Inicio), DataLivro(opcoes_.Fim), QStringLiteral("0"),
                            QStringLiteral("0"), Coluna(q, "pardes"),
                            ExtraiDigitos(Coluna(q, "parcnpjcpf")), QString(), QString(),
                            Coluna(q, "munufsigla"), Coluna(q, "parierg"), Coluna(q, "muncodibge"),
                            QString(), QString(), QStringLiteral("N")});
    Titulo(QStringLiteral("REGISTRO 0001: ABERTURA DO BLOCO 0"));
    arquivo_.Grava(Bloco0, {QStringLiteral("0001"), QStringLiteral("0")});
    Titulo(QStringLiteral("REGISTRO 0005: DADOS COMPLEMENTARES DO CONTRIBUINTE"));
    arquivo_.Grava(Bloco0,
                   {QStringLiteral("0005"), Coluna(q, "parfan"), ExtraiDigitos(Coluna(q, "parcep")),
                    Coluna(q, "parrua"), QString(), QString(), Coluna(q, "parbai"), QString(),
                    QString(), Coluna(q, "parfone"), Coluna(q, "parfax"), Coluna(q, "paremail")});
}

// The accountant's data comes from the company's settings row in emp, not from the party table.
// Both CNPJ and CPF are written, each in its own place, whichever of them is filled.
void TGeradorAtoCotepe::GeraRegistro0100()
{
    TQuery q(&dbvux());
    Abre(q, QStringLiteral("select emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, "
                           "emp_cont_uf, emp_cont_cep, emp_cont_rua, emp_cont_bairro, "
                           "emp_cont_fone, emp_cont_fax, emp_cont_email from emp where "
                           "empparcod = :empresa"));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0100: DADOS DO CONTABILISTA"));
    arquivo_.Grava(Bloco0,
                   {QStringLiteral("0100"), Coluna(q, "emp_cont_nome"), Coluna(q, "emp_cont_cnpj"),
                    Coluna(q, "emp_cont_cpf"), Coluna(q, "emp_cont_crc"), Coluna(q, "emp_cont_uf"),
                    Coluna(q, "emp_cont_cep"), Coluna(q, "emp_cont_rua"), QString(), QString(),
                    Coluna(q, "emp_cont_bairro"), QString(), QString(), Coluna(q, "emp_cont_fone"),
                    Coluna(q, "emp_cont_fax"), Coluna(q, "emp_cont_email")});
}

// Lists the parties that the other blocks refer to, from three sources: invoices, freight
// documents and service notes. Cancelled invoices are not among the sources, which agrees with
// C020 leaving the participant's code empty for them. A party found only through a cancelled
// invoice is therefore not listed.
void TGeradorAtoCotepe::GeraParticipantes()
{
    const QString colunas = QLatin1String(ColunasParticipante);
    const QString local = QLatin1String(LocalParticipante);
    TQuery q(&dbvux());
    // All three selects use the same column list, so union can recognise a party that comes from
    // more than one source as the same row and keep it once. Adding a column that varies by
    // source, such as a note number, would repeat the party in 0150.
    Abre(q, QStringLiteral("select * from (select ") + colunas +
                NotasDoFiltro(QStringLiteral(" join par on par.parcod = nf.nfparcod") + local) +
                QStringLiteral(" union select ") + colunas + QStringLiteral(" from par") + local +
                QStringLiteral(" where par.parcod in (") +
                TransportesDoPeriodo("cfrete_remetente_cod", "cte.ctedestparcod") +
                QStringLiteral(") union select ") + colunas + QLatin1String(ServicosDoPeriodo) +
                QStringLiteral(" join par on par.parcod = serv.servcliparcod") + local +
                QStringLiteral(" where") + QLatin1String(CondicaoServicos) +
                QStringLiteral(") participantes order by parcod"));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0150: TABELA DE CADASTRO DO PARTICIPANTE"));
    Titulo(QStringLiteral("REGISTRO 0175: ENDERECO POR PARTICIPANTE"));
    for (; !q.Eof(); q.Next()) {
        const QString documento = Coluna(q, "parcnpjcpf");
        // Code, country, municipality and postal code go through CodigoPreenchido with the width
        // each field takes. Other registers must give the party code the same treatment to match
        // this one, as C020 and A020 do with width 10.
        arquivo_.Grava(Bloco0,
                       {QStringLiteral("0150"), CodigoPreenchido(Coluna(q, "parcod"), 10),
                        Coluna(q, "pardes"), CodigoPreenchido(Coluna(q, "paiscodibge"), 5),
                        CNPJDocumento(documento), CPFDocumento(documento), QString(), QString(),
                        Coluna(q, "munufsigla"), Coluna(q, "parierg"), QString(),
                        CodigoPreenchido(Coluna(q, "muncodibge"), 7), QString(), QString()});
        // The address record follows its party's 0150 directly and carries no party code: its
        // place in the file is what ties the two together.
        arquivo_.Grava(Bloco0, {QStringLiteral("0175"), CodigoPreenchido(Coluna(q, "parcep"), 8),
                                Coluna(q, "parrua"), QString(), QString(), Coluna(q, "parbai"),
                                QString(), QString(), Coluna(q, "parfone"), Coluna(q, "parfax"),
                                Coluna(q, "mundes"), QStringLiteral("1"), Coluna(q, "contribicms"),
                                QStringLiteral("0"), QString()});
    }
}

// Writes 0200, REG4 and REG5 in turn for every product or service. The product select groups by
// all 13 of its columns, so a product sold on many notes appears once. The tax rule and its group
// are left-joined, and a product whose NCM has no rule keeps its line without them. The joins with
// est, app, marcas and the unit table are inner, so a product lacking any of those rows drops out
// of the table.
void TGeradorAtoCotepe::GeraItens()
{
    // Products of the invoice items (the tax group of their NCM's rule inside DF), then the
    // service products of the service notes (the tax group of the note's operation, inside or
    // between states as the company's and the client's states compare); codes sort as text.
    const QString produtos =
        QStringLiteral(
            "select cast(pro.procod as text) as procod, pro.prodes, uve.uveun, pro.proncm, "
            "est.estgenero, gt.gtaliqicms, gt.gtpercredbc, gt.gtcst as gtcstcod, "
            "est.estcstpiscofinscod, cstpiscofins.cstpiscofins_cstdevol, est.estnatreceita, case "
            "when est.estcustocompra > 0 then est.estcustocompra else coalesce(est.estcustoreal, "
            "0) end as estcustoreal, ") +
        RegimeFederalSQL(QStringLiteral("regtrib.regtribtipo"),
                         QStringLiteral("est.estcstpiscofinscod")) +
        QStringLiteral(" as regime_federal") +
        NotasDoFiltro(QStringLiteral(
            " join pro on pro.procod = nfi.nfiprocod join est on est.estprocod = pro.procod and "
            "est.estempparcod = nfi.nfinfempparcod join app on app.appcod = est.estappcod join "
            "marcas on marcas.marcascod = pro.promarcascod join emp on emp.empparcod = "
            "nf.nfempparcod join regtrib on regtrib.regtribcod = emp.empregtribcod left join "
            "cstpiscofins on cstpiscofins.cstpiscofinscod = est.estcstpiscofinscod and "
            "cstpiscofins.cstpiscofins_regtribcod = regtrib.regtribcod join uve_base uve on "
            "uve.uveprocod = nfi.nfiprocod and uve.uvetipo = 'P' left join trib on "
            "trib.tribregtribcod = regtrib.regtribcod and trib.tribncm = pro.proncm and "
            "trib.tribuforig = 'DF' and trib.tribufdest = 'DF' left join gt on gt.gtcod = "
            "trib.tribgtcod left join scat on scat.scatcod = pro.proscatcod")) +
        QStringLiteral(" group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13");
    // Union matches by position and takes its column names from the product select, so these 13
    // columns must follow the same order. The constants '', '98', '' and 0 fill the places of the
    // genus, the second contribution code, the revenue nature and the cost. A column added to one
    // select has to be added to the other at the same place.
    const QString servicos =
        QStringLiteral(
            "select distinct cast(proserv.proservcod as text), proserv.proservdes, "
            "proserv.proservun, proserv.proservncm, '', gt.gtaliqicms, gt.gtpercredbc, gt.gtcst, "
            "opnf.opnfpis_cst, '98', '', 0, ") +
        RegimeFederalSQL(QStringLiteral("regtrib.regtribtipo"),
                         QStringLiteral("opnf.opnfpis_cst")) +
        QLatin1String(ServicosDoPeriodo) +
        QStringLiteral(
            " join servi on servi.serviservcod = serv.servcod join proserv on proserv.proservcod "
            "= servi.serviproservcod join emp on emp.empparcod = serv.servempparcod join regtrib "
            "on regtrib.regtribcod = emp.empregtribcod join cli on cli.cliparcod = "
            "serv.servcliparcod join par empresa on empresa.parcod = emp.empparcod left join mun "
            "munempresa on munempresa.muncod = empresa.parmuncod left join mun muncliente on "
            "muncliente.muncod = cli.climuncodent left join gt on gt.gtcod = case when "
            "munempresa.munufsigla = muncliente.munufsigla then opnf.opnfgtcode else "
            "opnf.opnfgtcodi end where") +
        QLatin1String(CondicaoServicos);
    TQuery q(&dbvux());
    // The "C" collation compares bytes, which makes the order independent of the database's
    // locale: "100" comes before "20", and digits come before letters. Both selects cast the code
    // to text so that they can be joined and sorted together.
    Abre(q, QStringLiteral("select * from (") + produtos + QStringLiteral(" union ") + servicos +
                QStringLiteral(") itens order by procod collate \"C\""));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0200: TABELA DE IDENTIFICACAO DO ITEM"));
    for (; !q.Eof(); q.Next()) {
        arquivo_.Grava(Bloco0, {QStringLiteral("0200"), CodigoPreenchido(Coluna(q, "procod"), 10),
                                Coluna(q, "prodes"), Coluna(q, "estgenero"), QString()});
        // REG4 by field number (the code is field 1).
        std::vector<QString> reg4(60);
        // The vector has 60 places so that the index equals the field's number, with place 0
        // unused. A number never assigned stays an empty string and is still written, which keeps
        // later fields in position.
        const auto campo = [&reg4](int numero, const QString &valor) { reg4[numero] = valor; };
        campo(1, QStringLiteral("REG4"));
        campo(2, Coluna(q, "uveun"));
        campo(3, ValorColuna(q, "estcustoreal"));
        campo(4, QStringLiteral("0,00"));
        campo(5, ExtraiDigitos(Coluna(q, "proncm")));
        campo(6, QStringLiteral("0"));
        campo(7, QStringLiteral("9"));
        campo(8, QStringLiteral("0,00"));
        campo(10, QStringLiteral("0"));
        campo(14, Coluna(q, "gtcstcod"));
        campo(15, ValorColuna(q, "gtaliqicms"));
        campo(16, ValorColuna(q, "gtpercredbc"));
        campo(17, QStringLiteral("0"));
        campo(19, QStringLiteral("0"));
        campo(23, QStringLiteral("52"));
        campo(24, QStringLiteral("0"));
        campo(43, QStringLiteral("0"));
        campo(44, QStringLiteral("0"));
        // The same regime goes into fields 48 and 49, and further down the pair of contribution
        // codes fills 51 and 52 and again 53 and 54. A change to one of these values usually
        // concerns its twin too.
        campo(48, Coluna(q, "regime_federal"));
        campo(49, Coluna(q, "regime_federal"));
        campo(51, Coluna(q, "estcstpiscofinscod"));
        campo(52, Coluna(q, "cstpiscofins_cstdevol"));
        campo(53, Coluna(q, "estcstpiscofinscod"));
        campo(54, Coluna(q, "cstpiscofins_cstdevol"));
        campo(55, QStringLiteral("01"));
        campo(56, Coluna(q, "estnatreceita"));
        campo(59, QStringLiteral("0"));
        // Copying starts at place 1, leaving out the unused place 0, so the record has 59 fields
        // including its code.
        arquivo_.Grava(Bloco0, QStringList(reg4.begin() + 1, reg4.end()));
        // REG5 belongs to the item written just above it and repeats the rate of REG4's field 15
        // for the state DF.
        arquivo_.Grava(Bloco0, {QStringLiteral("REG5"), QStringLiteral("DF"), QStringLiteral("0"),
                                ValorColuna(q, "gtaliqicms")});
    }
}

void TGeradorAtoCotepe::GeraRegistro0400()
{
    // This statement spells out the invoice filter instead of calling NotasDoFiltro, because it
    // accepts cancelled notes and ties the items to a CFOP list. Changes to the common filter have
    // to be carried over here by hand. Operations of freight documents and service notes join
    // through union, which drops repeats, and the final order by sorts the whole union.
    TQuery q(&dbvux());
    // Invoices whose items carry a CFOP of the whole list; cancelled ones count here.
    Abre(q, QStringLiteral(
                "select opnf.opnfcod, opnf.opnfdes from nf join opnf on nf.nfopnfcod = "
                "opnf.opnfcod and nf.nfespecie = 'NF' and opnf.opnfsta in ('GC', 'C') and "
                "opnf.opnftopnfcod <> 'AJ' and (:natureza = '' or opnf.opnfnat = :natureza) and "
                "opnf.opnftopnfcod = any(cast(:tipos as text[])) join nfi on nf.nfcod = "
                "nfi.nfinfcod and nfi.nficfopcod = any(cast(:atocotepe as integer[])) join cfop "
                "on nfi.nficfopcod = cfop.cfopcod where cast(nf.nfcadhorario as date) between "
                ":inicio and :fim and nf.nfempparcod = :empresa and nf.nfcod > 0 group by "
                "opnf.opnfcod, opnf.opnfdes union select opnf.opnfcod, opnf.opnfdes from opnf "
                "where opnf.opnfcod in (") +
                TransportesDoPeriodo("cfrete_opnfcod", "cte.cteopnfcod") +
                QStringLiteral(") union select distinct opnf.opnfcod, opnf.opnfdes") +
                QLatin1String(ServicosDoPeriodo) + QStringLiteral(" where") +
                QLatin1String(CondicaoServicos) + QStringLiteral(" order by opnfcod"));
    // The CFOP list is this statement's own parameter, so it is bound here, after Abre and before
    // Open.
    q.Params()
        .ParamByName(QStringLiteral("atocotepe"))
        .SetAsString(ArrayCFOPEventos(CFOPsAtoCotepe()));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0400: TABELA DE NATUREZA DA OPERACAO"));
    for (; !q.Eof(); q.Next())
        arquivo_.Grava(Bloco0,
                       {QStringLiteral("0400"), Coluna(q, "opnfcod"), Coluna(q, "opnfdes")});
}

// Lists the codes of complementary information that have a value in the period. The table below
// pairs each code with a CFOP group and the item values to add up; all sums are read by one
// statement, and only codes with a positive sum are written.
void TGeradorAtoCotepe::GeraRegistro0450()
{
    struct TInformacao
    {
        const char *Codigo;
        const char *Descricao;
        // The item's values summed, each rounded to two places and summed apart.
        QStringList Valores;
        QString Grupo;
    };
    const QString icms = QStringLiteral("nfi.nfivlicms");
    const QString st = QStringLiteral("nfi.nfivlicmsst");
    // The order of this table is the order of the records. The CFOP groups are texts separated by
    // commas, which is why code 301 can join two of them with another comma. Code 599 is the one
    // that adds two values, the ICMS and the substitution tax.
    const std::vector<TInformacao> informacoes = {
        {"000", "Debito: saidas internas", {icms}, CFOPsSaidasInternas()},
        {"001", "Debito: saidas interestaduais", {icms}, CFOPsSaidasInterestaduais()},
        {"002",
         "Debito: saidas internas com ICMS da substituicao tributaria",
         {st},
         CFOPSTSaidaInterna()},
        {"003",
         "Debito: saidas interestaduais com ICMS da substituicao tributaria",
         {st},
         CFOPSTSaidaInterestadual()},
        {"102",
         "Outro debito: pagamento de debito proprio - TARE",
         {QStringLiteral("nfi.nfivl*0/100")},
         CFOPsSaidas()},
        {"299", "Outros estornos de creditos - Estorno das Entradas", {icms}, CFOPsEntradas()},
        {"300", "Credito: entradas internas", {icms}, CFOPsEntradasInternas()},
        {"301",
         "Credito: entradas interestaduais",
         {icms},
         CFOPsEntradasInterestaduais() + QLatin1Char(',') + CFOPsEntradasExterior()},
        {"599", "Outros estornos de debitos - Estorno das Saidas", {icms, st}, CFOPsSaidas()},
    };
    // The sums are built in the table's order, so valores[i] below belongs to informacoes[i].
    std::vector<TSomaGrupo> somas;
    for (const TInformacao &informacao : informacoes)
        somas.push_back({informacao.Valores, informacao.Grupo, QString()});
    const std::vector<double> valores = SomasPorGrupo(somas);
    Titulo(QStringLiteral("REGISTRO 0450: TABELA DE INFORMAÇÃO COMPLEMENTAR/OBSERVAÇÃO"));
    // Codes whose sum is zero or negative are left out. The amount itself is not part of 0450,
    // which only describes the code.
    for (size_t i = 0; i < informacoes.size(); ++i)
        if (valores[i] > 0)
            arquivo_.Grava(Bloco0, {QStringLiteral("0450"), QLatin1String(informacoes[i].Codigo),
                                    QString::fromUtf8(informacoes[i].Descricao)});
}

// Computes all requested sums in one pass over the invoice items, one result column per entry,
// instead of one query for each group. The filters are independent: an item whose CFOP is in two
// lists counts in both sums. The results come back in the order of somas, and callers rely on that
// position to know which is which. With qualquerEspecie the notes are not limited to species "NF",
// and an entry can restore that limit through its Condicao.
std::vector<double> TGeradorAtoCotepe::SomasPorGrupo(const std::vector<TSomaGrupo> &somas,
                                                     bool qualquerEspecie) const
{
    QStringList colunas;
    for (size_t i = 0; i < somas.size(); ++i) {
        QStringList partes;
        // Each item is rounded before it is added, so the total matches the sum of the printed
        // items: three items of 0.333 give 0.33 each and 0.99 together, while rounding the total
        // would give 1.00. A filter that matches no item yields null, which coalesce turns into 0;
        // without it, one empty value would make the whole addition null.
        for (const QString &valor : somas[i].Valores)
            partes.append(QStringLiteral("coalesce(sum(%1) filter (where nfi.nficfopcod = "
                                         "any(cast(:grupo%2 as integer[]))%3), 0)")
                              .arg(ItemArredondado(valor))
                              .arg(i)
                              .arg(somas[i].Condicao.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" and ") + somas[i].Condicao));
        // For entry 0 with two values the column reads: first sum + second sum as valor0. The
        // number ties together the column, the parameter :grupo0 and the entry's position.
        colunas.append(partes.join(QStringLiteral(" + ")) + QStringLiteral(" as valor%1").arg(i));
    }
    TQuery q(&dbvux());
    Abre(q, QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                NotasDoFiltro(QString(), false, qualquerEspecie));
    // The parameter names are rebuilt from the same index used when the text was composed, so both
    // loops must number the entries alike.
    for (size_t i = 0; i < somas.size(); ++i)
        q.Params()
            .ParamByName(QStringLiteral("grupo%1").arg(i))
            .SetAsString(ArrayCFOPEventos(somas[i].Grupo));
    q.Open();
    std::vector<double> valores;
    // The row is read without testing Eof: a select of aggregates with no group by returns exactly
    // one row, even when no invoice matches.
    for (size_t i = 0; i < somas.size(); ++i)
        valores.push_back(q.FieldByName(QStringLiteral("valor%1").arg(i)).AsFloat());
    return valores;
}

// Looks up the municipality code that opens blocks A and B. It reads the company's own
// registration in par, the same source as 0000.
QString TGeradorAtoCotepe::MunicipioEmpresa() const
{
    TQuery q(&dbvux());
    Abre(q, QStringLiteral("select mun.muncod as muncodibge from par join mun on par.parmuncod = "
                           "mun.muncod where par.parcod = :empresa"));
    q.Open();
    return Coluna(q, "muncodibge");
}

// Runs the blocks in the order in which they stand in the file, with block 9 last because it
// closes the file. Nothing is caught here, so an exception in any block ends the run and leaves
// the later blocks unwritten; the caller must then treat the output as incomplete.
void TGeradorAtoCotepe::GeraArquivo()
{
    GeraBloco0();
    GeraBlocoA();
    GeraBlocoB();
    GeraBlocoC();
    GeraBlocoD();
    GeraBlocoE();
    GeraBlocoH();
    GeraBloco8();
    GeraBloco9();
}

// Writes the service notes. Unlike C020, a cancelled note keeps its values and its party and
// differs only in the status "02".
void TGeradorAtoCotepe::GeraBlocoA()
{
    const QString bloco = QStringLiteral("A");
    AbreBloco(bloco, {QStringLiteral("1"), MunicipioEmpresa()});
    // One line per note and ISS rate: the rate's base and tax (none for a zero rate), the
    // note's other values whole on each line. Neither the nature nor the operation types apply.
    TQuery q(&dbvux());
    // The items are grouped by rate before the join, so a note with 100 at 2% and 200 at 5% gives
    // two lines: one with base 100 and tax 2, the other with base 200 and tax 10. Both carry the
    // note's full total of 300, so the totals of the lines must not be added up. The operation
    // must have status 'C' or 'GC', a condition that 0150, 0200 and 0400 do not apply to service
    // notes.
    Abre(q, QStringLiteral(
                "select serv.servcod, serv.servcliparcod, serv.servsta, serv.servnfserie, "
                "serv.servnfnum, serv.servdtemi, par.parmuncod, serv.servopnfcod, "
                "serv.servvltotal, serv.servvldesc, itens.base, itens.issqn from serv join (select "
                "servi.serviservcod, servi.servialiqissqn, case when servi.servialiqissqn > 0 then "
                "sum(servi.servibasecalc) else 0 end as base, case when servi.servialiqissqn > 0 "
                "then sum(servi.servivlissqn) else 0 end as issqn from servi group by "
                "servi.serviservcod, servi.servialiqissqn) itens on itens.serviservcod = "
                "serv.servcod join par on par.parcod = serv.servcliparcod join opnf on "
                "opnf.opnfcod = serv.servopnfcod and opnf.opnfsta in ('C', 'GC') where") +
                QLatin1String(CondicaoServicos) +
                QStringLiteral(" order by serv.servcod, itens.servialiqissqn"));
    q.Open();
    Titulo(QStringLiteral("A020: DOCUMENTO - NOTA FISCAL DE SERVIÇOS"));
    const QString zero = ValorLivro(0);
    for (; !q.Eof(); q.Next())
        arquivo_.Grava(bloco, {QStringLiteral("A020"),
                               QStringLiteral("1"),
                               QStringLiteral("0"),
                               CodigoPreenchido(Coluna(q, "servcliparcod"), 10),
                               QStringLiteral("55"),
                               Coluna(q, "servsta") == QLatin1String("EX") ? QStringLiteral("02")
                                                                           : QStringLiteral("00"),
                               Coluna(q, "servnfserie"),
                               Coluna(q, "servnfserie"),
                               Coluna(q, "servnfnum"),
                               DataLivro(q.FieldByName(QStringLiteral("servdtemi")).AsDate()),
                               QStringLiteral("9101"),
                               Coluna(q, "parmuncod"),
                               Coluna(q, "servopnfcod"),
                               ValorColuna(q, "servvltotal"),
                               QStringLiteral("0"),
                               zero,
                               ValorColuna(q, "servvldesc"),
                               ValorColuna(q, "servvltotal"),
                               zero,
                               zero,
                               zero,
                               ValorColuna(q, "base"),
                               ValorColuna(q, "issqn"),
                               zero,
                               zero,
                               QString()});
    EncerraBloco(bloco);
}

// The block holds only its opening and closing records. It is written even so, which gives the
// file every block in sequence.
void TGeradorAtoCotepe::GeraBlocoB()
{
    const QString bloco = QStringLiteral("B");
    AbreBloco(bloco, {QStringLiteral("1"), MunicipioEmpresa()});
    EncerraBloco(bloco);
}

// Prepares the selection of the block's invoices and leaves the records to GeraRegistrosC020. The
// selection is kept as SQL text because the later statements embed it in an in (...), where a note
// repeated for each of its items does no harm.
void TGeradorAtoCotepe::GeraBlocoC()
{
    const QString bloco = QStringLiteral("C");
    AbreBloco(bloco, {QStringLiteral("0")});
    // The block's invoices: under the filter with the cancelled ones, only those with an
    // electronic-invoice row. Each statement below reads them all at once.
    const QString notas =
        QStringLiteral("select nf.nfcod") +
        NotasDoFiltro(QStringLiteral(" join nfe on nfe.nfenfcod = nf.nfcod"), true);
    // The four titles are logged together beforehand, since the records themselves alternate note
    // by note.
    Titulo(QStringLiteral("REGISTRO C020: DOCUMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE "
                          "PRODUTOR (CODIGO 04)"));
    Titulo(QStringLiteral("REGISTRO C030: COMPLEMENTO DO DOCUMENTO - FATURA"));
    Titulo(QStringLiteral("REGISTRO C035: VENCIMENTO DA FATURA"));
    Titulo(QStringLiteral("REGISTRO C300: ITENS DO DOCUMENTO"));
    GeraRegistrosC020(notas);
    EncerraBloco(bloco);
}

namespace {

// The operation types whose invoices tell a term sale or purchase from one paid at once.
bool TipoComPrazo(const QString &tipo)
{
    // For any other type, C020 writes its term mark as "0" and REG2 writes "O", whatever
    // instalments the note has.
    return tipo == QLatin1String("CO") || tipo == QLatin1String("VE") ||
           tipo == QLatin1String("VI") || tipo == QLatin1String("VV");
}

// The collection type's kind as C030 writes it.
QString IndicadorTitulo(const QString &tctdoc)
{
    // Codes not listed here give "99", and so does a title whose first instalment points to no
    // collection type, since that type is left-joined.
    if (tctdoc == QLatin1String("DP"))
        return QStringLiteral("00");
    if (tctdoc == QLatin1String("CH"))
        return QStringLiteral("01");
    if (tctdoc == QLatin1String("PR"))
        return QStringLiteral("02");
    if (tctdoc == QLatin1String("RE"))
        return QStringLiteral("03");
    return QStringLiteral("99");
}

// An item's ICMS base as C300 writes it: value plus other expenses for the CSTs of substitution,
// exemption and others; else the base stored (the value for "060" at a zero rate).
double BaseICMSItem(const QString &cst, double valor, double outras, double aliquota, double base)
{
    // The list is static because the function runs once per item and would otherwise rebuild it
    // each time.
    static const QStringList semBase = {
        QStringLiteral("060"), QStringLiteral("160"), QStringLiteral("260"), QStringLiteral("040"),
        QStringLiteral("140"), QStringLiteral("240"), QStringLiteral("041"), QStringLiteral("141"),
        QStringLiteral("241"), QStringLiteral("090"), QStringLiteral("190"), QStringLiteral("290")};
    // With value 100 and other expenses 5, CST "040" gives 105 whatever base is stored; CST "000"
    // with a stored base of 80 gives 80.
    if (semBase.contains(cst))
        return valor + outras;
    return cst == QLatin1String("060") && aliquota == 0 ? valor : base;
}

} // namespace

// Walks four result sets side by side, all sorted by the note's code, so one pass writes each note
// with everything that belongs to it and no query runs per note. Note 10, with title 7 in two
// instalments and two items, comes out as C020, REG2, C030, C035, C035, C300, REG3, C300, REG3.
// The method depends on the order by of the statements: if one sorts differently, its rows stop
// matching, and the check at the end raises an error.
void TGeradorAtoCotepe::GeraRegistrosC020(const QString &notas)
{
    const QString bloco = QStringLiteral("C");
    const QString zero = ValorLivro(0);
    // 1. The invoices with their item sums and count of term instalments.
    TQuery n(&dbvux());
    // The instalments are counted in a subquery of one row per note; joined directly, they would
    // multiply the item rows and inflate the sums. An instalment counts as term only when it falls
    // due after the title's issue date: issued on the 10th and due on the 10th is not term. The
    // date of exit or entry is the registration date for entries and the exit date for the others.
    Abre(n, QStringLiteral(
                "select nf.nfcod, opnf.opnfnat, opnf.opnftopnfcod, nf.nfparcod, nf.nfmodelo, "
                "nf.nfsta, nf.nfserie, nf.nfnum, nf.nfdtemi, case when opnf.opnfnat = 'E' then "
                "cast(nf.nfcadhorario as date) else cast(nf.nfdtsai as date) end as nfd_sai_ent, "
                "nf.nfopnfcod, nf.nfvldesc, nf.nftipofrete, nfe.nfechave, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfivl")) + QStringLiteral(") as i_vpro, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfivlicmsst")) +
                QStringLiteral(
                    ") as i_vicmsst, case when length(regexp_replace(coalesce(par.parcnpjcpf, "
                    "''), '[^0-9]', '', 'g')) in (11, 14) and par.parierg is not null and "
                    "par.parierg <> 'ISENTO' then '1' else '0' end as contribicms, "
                    "coalesce(prazo.qtparcprazo, 0) as qtparcprazo") +
                NotasDoFiltro(
                    QStringLiteral(
                        " join nfe on nfe.nfenfcod = nf.nfcod join par on par.parcod = "
                        "nf.nfparcod join emp on emp.empparcod = nf.nfempparcod left join "
                        "(select cpr.cprnfcod, count(*) as qtparcprazo from cpr join cprpg on "
                        "cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = "
                        "cpr.cprempparcod where cpr.cprempparcod = :empresa and "
                        "cast(cpr.cprdemi as date) < cprpg.cprpgdvenc group by cpr.cprnfcod) "
                        "prazo on prazo.cprnfcod = nf.nfcod"),
                    true) +
                QStringLiteral(" group by nf.nfcod, opnf.opnfnat, opnf.opnftopnfcod, "
                               "nfe.nfechave, par.parcnpjcpf, par.parierg, prazo.qtparcprazo "
                               "order by nf.nfcod"));
    // 2. Their titles, each with its own collection type (that of its first instalment).
    TQuery t(&dbvux());
    // A title's collection type is that of its instalment with the lowest code, which keeps one
    // row per title even when the instalments differ in type. The join with the instalments is
    // inner, so a title without any is not read. Sorting by note and then title is what the walk
    // below expects.
    Abre(t,
         QStringLiteral(
             "select cpr.cprnfcod, cpr.cprcod, cpr.cprtipo, cpr.cprvt, count(*) as qtd_parc, "
             "tc.tctdoc, tc.tcdes from cpr join cprpg on cprpg.cprpgcprcod = cpr.cprcod and "
             "cprpg.cprpgcprempparcod = cpr.cprempparcod left join tc on tc.tccod = (select "
             "p.cprpgtccod from cprpg p where p.cprpgcprcod = cpr.cprcod and "
             "p.cprpgcprempparcod = cpr.cprempparcod order by p.cprpgcod limit 1) where "
             "cpr.cprempparcod = :empresa and cpr.cprnfcod in (") +
             notas +
             QStringLiteral(") group by cpr.cprempparcod, cpr.cprcod, tc.tctdoc, tc.tcdes order by "
                            "cpr.cprnfcod, cpr.cprcod"));
    // 3. The titles' instalments.
    TQuery p(&dbvux());
    // It uses the same join and the same note selection as the titles, so each instalment has its
    // title in the other result. The order by note, title and instalment lets the inner loop
    // consume them as it goes.
    Abre(p, QStringLiteral("select cpr.cprnfcod, cprpg.cprpgcprcod, cprpg.cprpgcod, "
                           "cprpg.cprpgdvenc, cprpg.cprpgv from cpr join cprpg on "
                           "cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = "
                           "cpr.cprempparcod where cpr.cprempparcod = :empresa and cpr.cprnfcod "
                           "in (") +
                notas +
                QStringLiteral(") order by cpr.cprnfcod, cprpg.cprpgcprcod, cprpg.cprpgcod"));
    // 4. The items of the invoices not cancelled, by CFOP then sequence.
    TQuery i(&dbvux());
    // Two filters meet here: NotasDoFiltro leaves out cancelled notes, and the in (...) adds the
    // need for an electronic-invoice row. A cancelled note therefore gets C020 and REG2 but no
    // item. The reduction mark and its percentage apply to CSTs '020' and '070' only: a stored
    // reduction of 30 gives mark 1 and 70.00, the part of the base that remains.
    Abre(i,
         QStringLiteral(
             "select nf.nfcod, nfi.nfiprocod, round(nfi.nfivlunit, 4) as i_vun, nfi.nfiqtde, "
             "uve.uveun, nfi.nfivl, nfi.nfivldesc, pro.proncm, nfi.nficstcod, nfi.nficfopcod, "
             "nfi.nfibcicms, nfi.nfialiqicms, round(cast(nfi.nfivlicms as numeric), 2) as "
             "i_vicms, nfi.nfibcicmsst, nfi.nfivlicmsst, coalesce(nfi.nficstipicod, '99') as "
             "nficstipicod, nfi.nfialiqipi, nfi.nfivlipi, case when nfi.nfipercredbcicms > 0 and "
             "nfi.nficstcod in ('020', '070') then 1 else 0 end as tem_reducao, case when "
             "nfi.nfipercredbcicms > 0 and nfi.nficstcod in ('020', '070') then round(cast(100 - "
             "nfi.nfipercredbcicms as numeric), 2) else 0 end as percrbcicms, "
             "nfi.nfivloutrasdesp, nfi.nfivlfrete, nfi.nfivlseguro, case regtrib.regtribtipo "
             "when 'LR' then case when est.estcstpiscofinscod in ('02', '03') then '3' else '2' "
             "end when 'LP' then '1' else '' end as regime_federal, nfi.nficstpiscofinscod, case "
             "when nfi.nficstpiscofinscod in ('01', '02', '03') and nfi.nfialiqpis > 0 then "
             "nfi.nfivl else 0 end as nfibasepiscofins, nfi.nfialiqcofins, nfi.nfivlcofins, "
             "nfi.nfialiqpis, nfi.nfivlpis, est.estnatreceita") +
             NotasDoFiltro(QStringLiteral(
                 " join emp on emp.empparcod = nf.nfempparcod join regtrib on regtrib.regtribcod "
                 "= emp.empregtribcod join uve_base uve on uve.uveprocod = nfi.nfiprocod and "
                 "uve.uvetipo = 'P' join est on est.estprocod = nfi.nfiprocod and "
                 "est.estempparcod = nfi.nfinfempparcod join pro on pro.procod = nfi.nfiprocod")) +
             QStringLiteral(" and nf.nfcod in (") + notas +
             QStringLiteral(") order by nf.nfcod, nfi.nficfopcod, nfi.nfiseq"));
    // All four are opened before the walk begins, because the field references taken below are
    // looked up in open queries and are then read row by row.
    n.Open();
    t.Open();
    p.Open();
    i.Open();
    // The fields looked up once: the walk reads hundreds of thousands of rows.
    const auto campo = [](TQuery &q, const char *nome) -> const TField & {
        // The lambda's declared return type makes it return a reference. With plain auto it would
        // return a copy, while the walk needs the query's own fields, which show the current row
        // after each Next.
        return q.FieldByName(QLatin1String(nome));
    };
    const auto valor = [](const TField &f) { return ValorLivro(f.AsFloat()); };
    const TField &nCodigo = campo(n, "nfcod"), &nNatureza = campo(n, "opnfnat"),
                 &nTipo = campo(n, "opnftopnfcod"), &nParceiro = campo(n, "nfparcod"),
                 &nModelo = campo(n, "nfmodelo"), &nSituacao = campo(n, "nfsta"),
                 &nSerie = campo(n, "nfserie"), &nNumero = campo(n, "nfnum"),
                 &nEmissao = campo(n, "nfdtemi"), &nSaidaEntrada = campo(n, "nfd_sai_ent"),
                 &nOperacao = campo(n, "nfopnfcod"), &nDesconto = campo(n, "nfvldesc"),
                 &nFrete = campo(n, "nftipofrete"), &nChave = campo(n, "nfechave"),
                 &nProdutos = campo(n, "i_vpro"), &nST = campo(n, "i_vicmsst"),
                 &nContribuinte = campo(n, "contribicms"), &nPrazo = campo(n, "qtparcprazo");
    const TField &tNota = campo(t, "cprnfcod"), &tCodigo = campo(t, "cprcod"),
                 &tTipo = campo(t, "cprtipo"), &tValor = campo(t, "cprvt"),
                 &tParcelas = campo(t, "qtd_parc"), &tDocumento = campo(t, "tctdoc"),
                 &tDescricao = campo(t, "tcdes");
    const TField &pNota = campo(p, "cprnfcod"), &pTitulo = campo(p, "cprpgcprcod"),
                 &pCodigo = campo(p, "cprpgcod"), &pVencimento = campo(p, "cprpgdvenc"),
                 &pValor = campo(p, "cprpgv");
    const TField &iNota = campo(i, "nfcod"), &iProduto = campo(i, "nfiprocod"),
                 &iUnitario = campo(i, "i_vun"), &iQuantidade = campo(i, "nfiqtde"),
                 &iUnidade = campo(i, "uveun"), &iValor = campo(i, "nfivl"),
                 &iDesconto = campo(i, "nfivldesc"), &iNCM = campo(i, "proncm"),
                 &iCST = campo(i, "nficstcod"), &iCFOP = campo(i, "nficfopcod"),
                 &iBase = campo(i, "nfibcicms"), &iAliquota = campo(i, "nfialiqicms"),
                 &iICMS = campo(i, "i_vicms"), &iBaseST = campo(i, "nfibcicmsst"),
                 &iICMSST = campo(i, "nfivlicmsst"), &iCSTIPI = campo(i, "nficstipicod"),
                 &iAliquotaIPI = campo(i, "nfialiqipi"), &iIPI = campo(i, "nfivlipi"),
                 &iReducao = campo(i, "tem_reducao"), &iPercentual = campo(i, "percrbcicms"),
                 &iOutras = campo(i, "nfivloutrasdesp"), &iFrete = campo(i, "nfivlfrete"),
                 &iSeguro = campo(i, "nfivlseguro"), &iRegime = campo(i, "regime_federal"),
                 &iCSTPisCofins = campo(i, "nficstpiscofinscod"),
                 &iBasePisCofins = campo(i, "nfibasepiscofins"),
                 &iAliquotaCofins = campo(i, "nfialiqcofins"), &iCofins = campo(i, "nfivlcofins"),
                 &iAliquotaPis = campo(i, "nfialiqpis"), &iPis = campo(i, "nfivlpis"),
                 &iNatureza = campo(i, "estnatreceita");
    // Tells whether the query's current row belongs to the given note. Eof is tested first so that
    // no field is read past the last row.
    const auto daNota = [](TQuery &q, const TField &nota, qint64 codigo) {
        return !q.Eof() && nota.AsLargeInt() == codigo;
    };
    const QString um = QStringLiteral("1"), zeroTexto = QStringLiteral("0");
    for (; !n.Eof(); n.Next()) {
        const qint64 nota = nCodigo.AsLargeInt();
        // Cancellation overrides much of what follows: the values become zero, the participant is
        // left empty, the status is "02", and the term mark and fields 3 and 16 are "0".
        const bool cancelada = nSituacao.AsString() == QLatin1String("EX");
        const bool entrada = nNatureza.AsString() == QLatin1String("E");
        const bool prazo = nPrazo.AsInteger() > 0;
        const bool comPrazo = TipoComPrazo(nTipo.AsString());
        const QString vpro = cancelada ? zero : valor(nProdutos);
        // A record of 26 numbered places, all empty at first; each call in the chain sets the
        // place with the given number. Places not mentioned are still written as empty fields.
        TCamposNumerados<QString> c020(26, QString());
        // Field 2 is "0" for an entry and "1" for an exit. The product total goes into both 12 and
        // 15. Field 13 is "1" only when the type takes a term, at least one instalment falls due
        // after issue, and the note is not cancelled. Field 16 is "0" for freight type "C" or a
        // cancelled note, else "1".
        c020(1, QStringLiteral("C020"))(2, entrada ? zeroTexto
                                                   : um)(3, entrada && !cancelada ? um : zeroTexto)(
            4, cancelada ? QString() : CodigoPreenchido(nParceiro.AsString(), 10))(
            5, nModelo.AsString())(6, cancelada ? QStringLiteral("02") : QStringLiteral("00"))(
            7, nSerie.AsString())(8, nNumero.AsString())(9, DataLivro(nEmissao.AsDate()))(
            10, DataLivro(nSaidaEntrada.AsDate()))(11, nOperacao.AsString())(12, vpro)(
            13, comPrazo && prazo && !cancelada ? um : zeroTexto)(14, cancelada ? zero
                                                                                : valor(nDesconto))(
            15, vpro)(16, nFrete.AsString() == QLatin1String("C") || cancelada ? zeroTexto : um)(
            26, nContribuinte.AsString());
        arquivo_.Grava(bloco, QStringList(c020.Campos().begin(), c020.Campos().end()));
        TCamposNumerados<QString> reg2(43, QString());
        // The tests for field 35 run in order of precedence: "C" for a cancelled note, "O" for a
        // type that takes no term, then "P" with a term instalment and "V" without. A sale of type
        // VE with an instalment due 30 days after issue gives "P"; if everything falls due on the
        // day of issue, it gives "V". Field 36 tells whether the note has substitution tax, and 41
        // holds the access key reduced to its digits.
        reg2(1, QStringLiteral("REG2"))
            .Todos(2, 3, zeroTexto)(4, QStringLiteral("N"))
            .Todos(5, 7, zeroTexto)(15, zeroTexto)
            .Todos(19, 25, zeroTexto)(26, QStringLiteral("N"))(33, um)(34, zeroTexto)(
                35, cancelada   ? QStringLiteral("C")
                    : !comPrazo ? QStringLiteral("O")
                    : prazo
                        ? QStringLiteral("P")
                        : QStringLiteral("V"))(36, nST.AsFloat() > 0 ? um : QStringLiteral("N"))(
                40, QStringLiteral("00"))(41, ExtraiDigitos(nChave.AsString()));
        arquivo_.Grava(bloco, QStringList(reg2.Campos().begin(), reg2.Campos().end()));
        // Starts from wherever the previous note left the title query. A note without titles does
        // not enter the loop, and the query stays on the title of a later note.
        for (; daNota(t, tNota, nota); t.Next()) {
            const QString tipo = tTipo.AsString();
            // Field 2 is "1" for title types CPF and CPO and "0" for the others. The instalment
            // count comes from the title query, so it agrees with the number of C035 records only
            // while both statements select alike.
            arquivo_.Grava(
                bloco,
                {QStringLiteral("C030"),
                 tipo == QLatin1String("CPF") || tipo == QLatin1String("CPO") ? um : zeroTexto,
                 IndicadorTitulo(tDocumento.AsString()), tDescricao.AsString(), tCodigo.AsString(),
                 tParcelas.AsString(), valor(tValor)});
            const qint64 titulo = tCodigo.AsLargeInt();
            // Both note and title must match, since the next row may be another title of the same
            // note. A row that matches neither is not skipped: the query stops there, and the
            // check after the walk reports it.
            for (; daNota(p, pNota, nota) && pTitulo.AsLargeInt() == titulo; p.Next())
                arquivo_.Grava(bloco, {QStringLiteral("C035"), pCodigo.AsString(),
                                       DataLivro(pVencimento.AsDate()), valor(pValor)});
        }
        // Items are numbered anew from 1 for each note. The numbers follow the query's order, by
        // CFOP and then by sequence, so they can differ from the sequence stored with the note.
        int item = 0;
        for (; daNota(i, iNota, nota); i.Next()) {
            const QString cst = iCST.AsString();
            const double vt = iValor.AsFloat();
            TCamposNumerados<QString> c300(27, QString());
            // The item's value fills field 7 and also 22, next to the IPI rate and tax. Unit price
            // and quantity go through QuatroCasasLivro, the other amounts through ValorLivro. The
            // ICMS base in 15 is decided by BaseICMSItem from the CST, so it may differ from the
            // stored base. Places 11, 12 and 26 are not set and stay empty.
            c300(1, QStringLiteral("C300"))(2, QString::number(++item))(
                3, CodigoPreenchido(iProduto.AsString(), 10))(
                4, QuatroCasasLivro(iUnitario.AsFloat()))(5,
                                                          QuatroCasasLivro(iQuantidade.AsFloat()))(
                6, iUnidade.AsString())(7, ValorLivro(vt))(8, valor(iDesconto))(9, zeroTexto)(
                10, iNCM.AsString())(13, cst)(14, iCFOP.AsString())(
                15, ValorLivro(BaseICMSItem(cst, vt, iOutras.AsFloat(), iAliquota.AsFloat(),
                                            iBase.AsFloat())))(16, valor(iAliquota))(
                17, valor(iICMS))(18, valor(iBaseST))(19, zero)(20, valor(iICMSST))(
                21, iCSTIPI.AsString())(22, ValorLivro(vt))(23, valor(iAliquotaIPI))(
                24, valor(iIPI))(25, iReducao.AsString())(27, valor(iPercentual));
            arquivo_.Grava(bloco, QStringList(c300.Campos().begin(), c300.Campos().end()));
            const QString regime = iRegime.AsString();
            const QString cstPisCofins = iCSTPisCofins.AsString();
            // The base comes ready from the query: the item's value for codes '01', '02' and '03'
            // with a PIS rate above zero, else 0. The same base serves both contributions, so an
            // item of 100 with a zero PIS rate writes 0,00 in both places.
            const QString basePisCofins = valor(iBasePisCofins);
            TCamposNumerados<QString> reg3(40, QString());
            reg3(1, QStringLiteral("REG3"))(2, valor(iOutras))(3, valor(iFrete))(4, valor(iSeguro));
            // Under regime "1" only places 19 and 20 receive "0", and 5, 6 and 15 to 18 stay
            // empty. Any other regime, including an empty one, fills them.
            if (regime == um)
                reg3.Todos(19, 20, zeroTexto);
            else
                reg3(5, QStringLiteral("02"))(6, um).Todos(15, 20, zeroTexto);
            // COFINS takes places 24 to 27 and PIS takes 28 to 31, with the same code and base but
            // each with its own rate and tax. Field 34 is "0" for codes "04" and "05" and "1" for
            // all others.
            reg3(21, regime)(24, cstPisCofins)(25, basePisCofins)(26, valor(iAliquotaCofins))(
                27, valor(iCofins))(28, cstPisCofins)(29, basePisCofins)(30, valor(iAliquotaPis))(
                31, valor(iPis))(32, QStringLiteral("01"))(33, iNatureza.AsString())(
                34, cstPisCofins == QLatin1String("04") || cstPisCofins == QLatin1String("05")
                        ? zeroTexto
                        : um)(35, um)(36, zeroTexto);
            arquivo_.Grava(bloco, QStringList(reg3.Campos().begin(), reg3.Campos().end()));
        }
    }
    // Every title, instalment and item read belongs to an invoice written before it.
    if (!t.Eof() || !p.Eof() || !i.Eof())
        throw EArquivoFiscal(
            QStringLiteral("Título, parcela ou item fora da ordem das notas do bloco C."));
}

// Writes the transport documents of the period, received and issued, from one statement, so both
// kinds share the single D020 layout below.
void TGeradorAtoCotepe::GeraBlocoD()
{
    const QString bloco = QStringLiteral("D");
    AbreBloco(bloco, {QStringLiteral("0")});
    // Freight bills received and the CT-e issued with a protocol; neither filter applies.
    TQuery q(&dbvux());
    // The first select gives the column names, and the second must follow its order. Received
    // freight bills carry 0 and 1 in the first two columns, issued CT-e 1 and 0. A CT-e's status
    // is decided by the first protocol found, in the order denied '04', voided '05', cancelled
    // '02', else '01'. The order matters: a CT-e with both an authorization and a cancellation
    // protocol must come out as '02'. The last filter requires one of the four, so '01' is left
    // for those with the authorization alone.
    Abre(q, QStringLiteral(
                "select * from (select 0 as ind_oper, 1 as ind_emit, cfrete_remetente_cod as "
                "cod_part, cfrete_modelo as cod_mod, '00' as cod_sit, cfrete_serie as ser, "
                "cfrete_subserie as sub, cfrete_conhecimento as num_doc, cfrete_demi as dt_doc, "
                "cfrete_dlan as dt_a_p, cfrete_opnfcod as cod_nat, cfrete_comp_totalserv as "
                "vl_doc, cfrete_frete as ind_frt, cfrete_cst as cst, cfrete_cfop as cfop, "
                "cfrete_comp_bcicms as vl_bc_icms, cfrete_comp_aliqicms as aliq_icms, "
                "cfrete_comp_vicms as vl_icms, cfrete_comp_isento as vl_isentas, "
                "cfrete_comp_outros as vl_outras from cfrete where cfrete_demi between :inicio "
                "and :fim and cfrete_empparcod = :empresa union select 1, 0, cte.ctedestparcod, "
                "cte.ctemodelo, case when coalesce(ctexml.ctexml_infdeneg_nprot, '') <> '' then "
                "'04' when coalesce(ctexml.ctexml_infinut_nprot, '') <> '' then '05' when "
                "coalesce(ctexml.ctexml_infcanc_nprot, '') <> '' then '02' else '01' end, "
                "cte.cteserie, '', cte.ctenum, cte.ctedtemi, cte.ctedtsai, cte.cteopnfcod, "
                "cte.ctevl, case when cte.cterespseguro in (0, 1, 4) then '0' else '1' end, "
                "cast(cte.ctecstcod as text), cast(cte.ctecfopcod as text), cte.ctebcicms, "
                "cte.ctealiqicms, cte.ctevlicms, 0, 0 from cte join ctexml on "
                "ctexml.ctexmlctecod = cte.ctecod where cte.ctesta <> 'AA' and cte.ctedtemi "
                "between :inicio and :fim and cte.cteempparcod = :empresa and "
                "(coalesce(ctexml.ctexml_infdeneg_nprot, '') <> '' or "
                "coalesce(ctexml.ctexml_infinut_nprot, '') <> '' or "
                "coalesce(ctexml.ctexml_infcanc_nprot, '') <> '' or "
                "coalesce(ctexml.ctexml_infprot_nprot, '') <> '')) documentos order by ind_oper, "
                "dt_doc, cod_part, ser, num_doc, cod_sit"));
    q.Open();
    Titulo(QStringLiteral("REGISTRO D020: DOCUMENTO - NOTA FISCAL DE SERVIÇO DE TRANSPORTE "
                          "(CÓDIGO"));
    Titulo(QStringLiteral("07), CONHECIMENTOS DE TRANSPORTE RODOVIÁRIO DE CARGAS (CÓDIGO 08),"));
    Titulo(QStringLiteral("AQUAVIÁRIO DE CARGAS (CÓDIGO 09), AÉREO (CÓDIGO 10), FERROVIÁRIO DE "
                          "CARGAS"));
    Titulo(QStringLiteral("(CÓDIGO 11) E MULTIMODAL DE CARGAS (CÓDIGO 26)"));
    for (; !q.Eof(); q.Next())
        arquivo_.Grava(bloco, {QStringLiteral("D020"),
                               Coluna(q, "ind_oper"),
                               Coluna(q, "ind_emit"),
                               Coluna(q, "cod_part"),
                               Coluna(q, "cod_mod"),
                               Coluna(q, "cod_sit"),
                               Coluna(q, "ser"),
                               Coluna(q, "sub"),
                               Coluna(q, "num_doc"),
                               DataLivro(q.FieldByName(QStringLiteral("dt_doc")).AsDate()),
                               DataLivro(q.FieldByName(QStringLiteral("dt_a_p")).AsDate()),
                               Coluna(q, "cod_nat"),
                               ValorColuna(q, "vl_doc"),
                               ValorLivro(0),
                               Coluna(q, "ind_frt"),
                               ValorColuna(q, "vl_doc"),
                               Coluna(q, "cst"),
                               Coluna(q, "cfop"),
                               ValorColuna(q, "vl_bc_icms"),
                               ValorColuna(q, "aliq_icms"),
                               ValorColuna(q, "vl_icms"),
                               QString(),
                               ValorColuna(q, "vl_isentas"),
                               ValorColuna(q, "vl_outras")});
    EncerraBloco(bloco);
}

void TGeradorAtoCotepe::GeraBlocoE()
{
    const QString bloco = QStringLiteral("E");
    AbreBloco(bloco, {QStringLiteral("0")});
    // The entries (E020) and their partial values (E025) are neither written nor counted: the
    // outside system has never received them.
    Titulo(QStringLiteral("REGISTRO E020: LANCAMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE "
                          "PRODUTOR (CODIGO 04)"));
    Titulo(QStringLiteral("REGISTRO E025: VALORES PARCIAIS DO LANCAMENTO"));
    Titulo(QStringLiteral("REGISTRO E300: PERIODO DA APURACAO DO ICMS"));
    // E300 states the period, and the registers that follow belong to it, so it has to be written
    // before them.
    arquivo_.Grava(bloco,
                   {QStringLiteral("E300"), DataLivro(opcoes_.Inicio), DataLivro(opcoes_.Fim)});
    GeraRegistroE310();
    GeraRegistroE340();
    GeraRegistroE350();
    GeraRegistroE360();
    EncerraBloco(bloco);
}

// Consolidates the invoice items by CFOP, one record for each CFOP that occurs. Cancelled notes
// and species other than "NF" are left out by the common filter.
void TGeradorAtoCotepe::GeraRegistroE310()
{
    const auto soma = [](const char *coluna) {
        return QStringLiteral("sum(") + ItemArredondado(QLatin1String(coluna)) +
               QStringLiteral(")");
    };
    TQuery q(&dbvux());
    // The accounting value is item value less discount, plus substitution tax, IPI, other
    // expenses, freight and insurance: 100 - 10 + 8 + 5 + 0 + 4 + 1 gives 108. Each part is
    // rounded per item before the sum, so the totals agree with figures added up item by item. The
    // exempt column joins two stored values, exempt and others.
    Abre(q,
         QStringLiteral("select nfi.nficfopcod as i_cfop, sum(") +
             ItemArredondado(QStringLiteral("nfi.nfivl")) + QStringLiteral(" - ") +
             ItemArredondado(QStringLiteral("nfi.nfivldesc")) + QStringLiteral(" + ") +
             ItemArredondado(QStringLiteral("nfi.nfivlicmsst")) + QStringLiteral(" + ") +
             ItemArredondado(QStringLiteral("nfi.nfivlipi")) + QStringLiteral(" + ") +
             ItemArredondado(QStringLiteral("nfi.nfivloutrasdesp")) + QStringLiteral(" + ") +
             ItemArredondado(QStringLiteral("nfi.nfivlfrete")) + QStringLiteral(" + ") +
             ItemArredondado(QStringLiteral("nfi.nfivlseguro")) + QStringLiteral(") as i_vcont, ") +
             soma("nfi.nfibcicms") + QStringLiteral(" as i_vbcicms, ") + soma("nfi.nfivlicms") +
             QStringLiteral(" as i_vicms, ") + soma("nfi.nfivlicmsst") +
             QStringLiteral(" as i_vicmsret, sum(") +
             ItemArredondado(QStringLiteral("nfi.nfivlisento")) + QStringLiteral(" + ") +
             ItemArredondado(QStringLiteral("nfi.nfivloutros")) + QStringLiteral(") as i_visento") +
             NotasDoFiltro(QStringLiteral(" join par on par.parcod = nf.nfparcod")) +
             QStringLiteral(" group by nfi.nficfopcod order by nfi.nficfopcod"));
    q.Open();
    Titulo(QStringLiteral("REGISTRO E310: CONSOLIDAÇÃO DOS VALORES DO ICMS POR CFOP"));
    const QString zero = ValorLivro(0);
    for (; !q.Eof(); q.Next())
        arquivo_.Grava(QStringLiteral("E"),
                       {QStringLiteral("E310"), Coluna(q, "i_cfop"), ValorColuna(q, "i_vcont"),
                        ValorColuna(q, "i_vbcicms"), ValorColuna(q, "i_vicms"),
                        ValorColuna(q, "i_vicmsret"), zero, ValorColuna(q, "i_visento"), zero});
}

// Writes the adjustments of the period. It works like 0450, with a table of codes and one call of
// SomasPorGrupo, but here the amount itself is written and one more code is typed in by the user.
void TGeradorAtoCotepe::GeraRegistroE340()
{
    struct TAjuste
    {
        const char *Codigo;
        const char *Descricao;
        QString Valor;
        QString Grupo;
        // An extra SQL condition placed inside the sum's own filter, so it narrows this adjustment
        // without touching the others. It may refer to nf, opnf and nfi, the tables the statement
        // reads; empty means no further condition.
        QString Condicao;
    };
    const QString icms = QStringLiteral("nfi.nfivlicms");
    const QString st = QStringLiteral("nfi.nfivlicmsst");
    const std::vector<TAjuste> ajustes = {
        {"000", "Debito: saídas internas", icms, CFOPsSaidasInternas(), QString()},
        {"001", "Debito: saídas interestaduais", icms, CFOPsSaidasInterestaduais(), QString()},
        {"002", "Debito: saidas internas com ICMS da substituicao tributaria", st,
         CFOPSTSaidaInterna(), QString()},
        {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria", st,
         CFOPSTSaidaInterestadual(), QString()},
        {"102", "Outro debito: pagamento de debito proprio - TARE",
         QStringLiteral("nfi.nfivl*0/100"), CFOPsSaidas(),
         QStringLiteral("exists (select 1 from est where est.estprocod = nfi.nfiprocod and "
                        "est.estempparcod = nfi.nfinfempparcod)")},
        {"299", "Outros estornos de creditos - Estorno das Entradas", icms, CFOPsEntradas(),
         QString()},
        {"300", "Credito: entradas internas", icms, CFOPsEntradasInternas(), QString()},
        {"301", "Credito: entradas interestaduais", icms,
         CFOPsEntradasInterestaduais() + QLatin1Char(',') + CFOPsEntradasExterior(), QString()},
        {"599", "Outros estornos de debitos - Estorno das Saidas", icms, CFOPsSaidas(), QString()},
    };
    // One sum per adjustment in table order, so the index used for valores below is also the
    // table's index.
    std::vector<TSomaGrupo> somas;
    for (const TAjuste &a : ajustes)
        somas.push_back({{a.Valor}, a.Grupo, a.Condicao});
    const std::vector<double> valores = SomasPorGrupo(somas);
    Titulo(QStringLiteral("REGISTRO E340: AJUSTES DA APURAÇÃO DO ICMS"));
    // Amounts of zero or less give no record. The adjustment's code is written twice, as the
    // second field and as the last.
    const auto grava = [this](const QString &codigo, double valor, const QString &descricao) {
        if (valor > 0)
            arquivo_.Grava(QStringLiteral("E"),
                           {QStringLiteral("E340"), codigo, ValorLivro(valor), QString(), QString(),
                            QStringLiteral("0"), descricao, codigo});
    };
    // By code: "499", other credits typed as a whole number, after "301".
    for (size_t i = 0; i < ajustes.size(); ++i) {
        // The typed credit "499" has no CFOP group and is slipped in just before "599". It hangs
        // on that entry: if "599" left the table or moved, "499" would vanish or move with it.
        // E340 takes the typed text as a whole number, while E360 reads the same option through
        // ValorDigitado.
        if (QLatin1String(ajustes[i].Codigo) == QLatin1String("599"))
            grava(QStringLiteral("499"), double(ValorInteiroDigitado(opcoes_.OutrosCreditos)),
                  QStringLiteral("Outros créditos"));
        grava(QLatin1String(ajustes[i].Codigo), valores[i],
              QString::fromUtf8(ajustes[i].Descricao));
    }
}

void TGeradorAtoCotepe::GeraRegistroE350()
{
    // Substitution tax of in-state exits with no state; of interstate exits by the party's
    // state: a client's delivery municipality, else (not a client, or none) the party's own.
    TQuery q(&dbvux());
    // The case tests the in-state list first, so a CFOP found in both lists counts as '002', with
    // no state. All other rows that reach the case are interstate, because the condition at the
    // end admits only the two lists. These are grouped as '999' under each state, so exits to SP
    // and MG give two rows. Cli and both municipalities are left-joined: a party found in none of
    // them still counts, under an empty state.
    Abre(q, QStringLiteral("select case when nfi.nficfopcod = any(cast(:internas as integer[])) "
                           "then '002' else '999' end as codigo, case when nfi.nficfopcod = "
                           "any(cast(:internas as integer[])) then '' else "
                           "coalesce(mcli.munufsigla, mpar.munufsigla, '') end as uf, sum(") +
                ItemArredondado(QStringLiteral("nfi.nfivlicmsst")) + QStringLiteral(") as valor") +
                NotasDoFiltro(QStringLiteral(
                    " join par on par.parcod = nf.nfparcod left join cli on cli.cliparcod = "
                    "nf.nfparcod left join mun mcli on mcli.muncod = cli.climuncodent left join "
                    "mun mpar on mpar.muncod = par.parmuncod")) +
                QStringLiteral(" and (nfi.nficfopcod = any(cast(:internas as integer[])) or "
                               "nfi.nficfopcod = any(cast(:interestaduais as integer[]))) group "
                               "by codigo, uf order by codigo, uf"));
    // The parameter appears several times in the text, in the select and in the filter, and is
    // given its value once, by name.
    q.Params()
        .ParamByName(QStringLiteral("internas"))
        .SetAsString(ArrayCFOPEventos(CFOPSTSaidaInterna()));
    q.Params()
        .ParamByName(QStringLiteral("interestaduais"))
        .SetAsString(ArrayCFOPEventos(CFOPSTSaidaInterestadual()));
    q.Open();
    Titulo(QStringLiteral("REGISTRO E350: OBRIGAÇÕES DO ICMS A RECOLHER"));
    // The due date is derived from the end of the period and is the same for every record, so it
    // is computed once outside the loop.
    const QString vencimento = DataLivro(VencimentoSubstituicao(opcoes_.Fim));
    for (; !q.Eof(); q.Next()) {
        const double valor = q.FieldByName(QStringLiteral("valor")).AsFloat();
        // The test is made on the sum of each group, so a state whose total is zero or negative
        // gives no obligation while the others are still written.
        if (valor <= 0)
            continue;
        // The code chosen in the query decides the fifth field here. If a further code is added to
        // the case, this test would treat it as interstate.
        const bool interna = Coluna(q, "codigo") == QLatin1String("002");
        arquivo_.Grava(QStringLiteral("E"),
                       {QStringLiteral("E350"), Coluna(q, "codigo"), ValorLivro(valor), vencimento,
                        interna ? QStringLiteral("1350") : QStringLiteral("100048"),
                        Coluna(q, "uf"), QString(), QStringLiteral("0"),
                        QStringLiteral("ICMS da substituição tributária pelas saídas para o "
                                       "Estado"),
                        QStringLiteral("000")});
    }
}

// Closes the block with the period's settlement. The sums gathered here feed
// TGeradorLivroEletronico::Apuracao, together with the other credits and the previous credit
// balance typed by the user.
void TGeradorAtoCotepe::GeraRegistroE360()
{
    const QString icms = QStringLiteral("nfi.nfivlicms");
    const QString st = QStringLiteral("nfi.nfivlicmsst");
    // The call below asks for notes of any species, since three of its five sums need them. The
    // other two add this condition to their own filter to return to species "NF", so a single
    // statement serves both kinds. The order of the five entries is the order in which Apuracao
    // receives them.
    const QString especieNF = QStringLiteral("nf.nfespecie = 'NF'");
    // `saida` and the substitution exits of any species; `tare` and `entrada` of species "NF".
    const std::vector<double> v =
        SomasPorGrupo({{{icms}, CFOPsSaidas(), QString()},
                       {{QStringLiteral("nfi.nfivl*0/100")},
                        CFOPsSaidas(),
                        especieNF + QStringLiteral(" and exists (select 1 from est where "
                                                   "est.estprocod = nfi.nfiprocod and "
                                                   "est.estempparcod = nfi.nfinfempparcod)")},
                       {{icms}, CFOPsEntradas(), especieNF},
                       {{st}, CFOPSTSaidaInterna(), QString()},
                       {{st}, CFOPSTSaidaInterestadual(), QString()}},
                      true);
    // The settlement of the TARE book: exits in 01 and 07, entries in 03 and 05.
    const TApuracaoICMS a = TGeradorLivroEletronico::Apuracao(
        true, {v[0], v[1], v[2], v[3], v[4]}, ValorDigitado(opcoes_.OutrosCreditos),
        ValorDigitado(opcoes_.SaldoCredorAnterior));
    Titulo(QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));
    QStringList campos{QStringLiteral("E360")};
    // The result is numbered from 1, like the fields of the settlement. The 21 amounts are written
    // in that order, zeros included, so each keeps its position.
    for (int n = 1; n <= 21; ++n)
        campos.append(ValorLivro(a.Valores[n]));
    arquivo_.Grava(QStringLiteral("E"), campos);
}

// Writes an inventory total of zero dated on the last day of the period, with no item records
// behind it.
void TGeradorAtoCotepe::GeraBlocoH()
{
    const QString bloco = QStringLiteral("H");
    AbreBloco(bloco, {QStringLiteral("1")});
    Titulo(QStringLiteral("REGISTRO H020: TOTAIS DO INVENTÁRIO"));
    arquivo_.Grava(bloco, {QStringLiteral("H020"), DataLivro(opcoes_.Fim), ValorLivro(0)});
    EncerraBloco(bloco);
}

// The opening record is written directly because its title names the Distrito Federal, unlike the
// common wording of AbreBloco. The closing record follows the usual path.
void TGeradorAtoCotepe::GeraBloco8()
{
    const QString bloco = QStringLiteral("8");
    Titulo(QStringLiteral("REGISTRO 8001: ABERTURA DO BLOCO 8 - REGISTROS DO DISTRITO FEDERAL"));
    arquivo_.Grava(bloco, {QStringLiteral("8001"), QStringLiteral("1"), QStringLiteral("DF")});
    EncerraBloco(bloco);
}

// Only the titles are logged here; the records come from arquivo_, which has received every record
// of the earlier blocks. It must run after all of them, because nothing may follow the record that
// ends the file.
void TGeradorAtoCotepe::GeraBloco9()
{
    Titulo(QStringLiteral("REGISTRO 9001: ABERTURA DO BLOCO 9"));
    Titulo(QStringLiteral("REGISTRO 9900: REGISTROS DO ARQUIVO"));
    Titulo(QStringLiteral("REGISTRO 9990: ENCERRAMENTO DO BLOCO 9"));
    Titulo(QStringLiteral("REGISTRO 9999: ENCERRAMENTO DO ARQUIVO DIGITAL"));
    arquivo_.GravaBloco9();
}
