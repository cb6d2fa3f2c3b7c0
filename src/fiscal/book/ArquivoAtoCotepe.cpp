#include "fiscal/book/ArquivoAtoCotepe.h"

#include "core/data/Conexao.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/EventosContabil.h"
#include "fiscal/book/LivroPipe.h"
#include "platform/db/TQuery.h"

#include <vector>

namespace {

const QString Bloco0 = QStringLiteral("0");

QString Coluna(TQuery &q, const char *coluna)
{
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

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
const char *const CondicaoServicos =
    " cast(serv.servcadhorario as date) between :inicio and :fim and serv.servempparcod = "
    ":empresa";

} // namespace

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

TGeradorAtoCotepe::TGeradorAtoCotepe(TArquivoLivroPipe &arquivo, const TOpcoesAtoCotepe &opcoes)
    : arquivo_(arquivo), opcoes_(opcoes)
{
    const QString &n = opcoes_.FiltroNatureza;
    if (!n.isEmpty() && n != QLatin1String("E") && n != QLatin1String("S"))
        throw EArquivoFiscal(
            QStringLiteral("Filtro de natureza inválido: \"%1\" (use E, S ou vazio).").arg(n));
}

QString TGeradorAtoCotepe::RegimeFederalSQL(const QString &tipo, const QString &cst)
{
    return QStringLiteral("case %1 when 'LR' then case %2 when '02' then '3' when '03' then '4' "
                          "else '2' end when 'LP' then '1' else '' end")
        .arg(tipo, cst);
}

void TGeradorAtoCotepe::Abre(TQuery &consulta, const QString &sql) const
{
    PreparaConsultaLivro(consulta, sql, opcoes_.Inicio, opcoes_.Fim, opcoes_.FiltroNatureza);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("tipos")))
        p->SetAsString(QLatin1Char('{') + opcoes_.TiposOperacao.Codigos().join(QLatin1Char(',')) +
                       QLatin1Char('}'));
}

QString TGeradorAtoCotepe::NotasDoFiltro(const QString &juncoes)
{
    return QStringLiteral(
               " from nf join opnf on nf.nfopnfcod = opnf.opnfcod and nf.nfespecie = 'NF' and "
               "opnf.opnfsta in ('GC', 'C') and opnf.opnftopnfcod <> 'AJ' and (:natureza = '' or "
               "opnf.opnfnat = :natureza) and opnf.opnftopnfcod = any(cast(:tipos as text[])) and "
               "nf.nfsta <> 'EX' join nfi on nf.nfcod = nfi.nfinfcod") +
           juncoes +
           QStringLiteral(" where cast(nf.nfcadhorario as date) between :inicio and :fim and "
                          "nf.nfempparcod = :empresa and nf.nfcod > 0");
}

void TGeradorAtoCotepe::Titulo(const QString &titulo) const
{
    if (opcoes_.Log)
        opcoes_.Log(titulo);
}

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
    Titulo(QStringLiteral("REGISTRO 0990: ENCERRAMENTO DO BLOCO 0"));
    arquivo_.GravaEncerramento(Bloco0, QStringLiteral("0990"));
}

void TGeradorAtoCotepe::GeraRegistro0000()
{
    TQuery q(&dbvux());
    Abre(q, QStringLiteral("select pardes, parcnpjcpf, parierg, munufsigla, muncod as muncodibge, "
                           "parfan, parcep, parrua, parbai, parfone, parfax, paremail from par "
                           "left join mun on parmuncod = muncod where parcod = :empresa"));
    q.Open();
    Titulo(QStringLiteral(
        "REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E IDENTIFICACAO DO CONTRIBUINTE"));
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

void TGeradorAtoCotepe::GeraParticipantes()
{
    const QString colunas = QLatin1String(ColunasParticipante);
    const QString local = QLatin1String(LocalParticipante);
    TQuery q(&dbvux());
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
        arquivo_.Grava(Bloco0,
                       {QStringLiteral("0150"), CodigoPreenchido(Coluna(q, "parcod"), 10),
                        Coluna(q, "pardes"), CodigoPreenchido(Coluna(q, "paiscodibge"), 5),
                        CNPJDocumento(documento), CPFDocumento(documento), QString(), QString(),
                        Coluna(q, "munufsigla"), Coluna(q, "parierg"), QString(),
                        CodigoPreenchido(Coluna(q, "muncodibge"), 7), QString(), QString()});
        arquivo_.Grava(Bloco0, {QStringLiteral("0175"), CodigoPreenchido(Coluna(q, "parcep"), 8),
                                Coluna(q, "parrua"), QString(), QString(), Coluna(q, "parbai"),
                                QString(), QString(), Coluna(q, "parfone"), Coluna(q, "parfax"),
                                Coluna(q, "mundes"), QStringLiteral("1"), Coluna(q, "contribicms"),
                                QStringLiteral("0"), QString()});
    }
}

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
    Abre(q, QStringLiteral("select * from (") + produtos + QStringLiteral(" union ") + servicos +
                QStringLiteral(") itens order by procod collate \"C\""));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0200: TABELA DE IDENTIFICACAO DO ITEM"));
    for (; !q.Eof(); q.Next()) {
        arquivo_.Grava(Bloco0, {QStringLiteral("0200"), CodigoPreenchido(Coluna(q, "procod"), 10),
                                Coluna(q, "prodes"), Coluna(q, "estgenero"), QString()});
        // REG4 by field number (the code is field 1).
        std::vector<QString> reg4(60);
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
        campo(48, Coluna(q, "regime_federal"));
        campo(49, Coluna(q, "regime_federal"));
        campo(51, Coluna(q, "estcstpiscofinscod"));
        campo(52, Coluna(q, "cstpiscofins_cstdevol"));
        campo(53, Coluna(q, "estcstpiscofinscod"));
        campo(54, Coluna(q, "cstpiscofins_cstdevol"));
        campo(55, QStringLiteral("01"));
        campo(56, Coluna(q, "estnatreceita"));
        campo(59, QStringLiteral("0"));
        arquivo_.Grava(Bloco0, QStringList(reg4.begin() + 1, reg4.end()));
        arquivo_.Grava(Bloco0, {QStringLiteral("REG5"), QStringLiteral("DF"), QStringLiteral("0"),
                                ValorColuna(q, "gtaliqicms")});
    }
}

void TGeradorAtoCotepe::GeraRegistro0400()
{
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
    q.Params()
        .ParamByName(QStringLiteral("atocotepe"))
        .SetAsString(ArrayCFOPEventos(CFOPsAtoCotepe()));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0400: TABELA DE NATUREZA DA OPERACAO"));
    for (; !q.Eof(); q.Next())
        arquivo_.Grava(Bloco0,
                       {QStringLiteral("0400"), Coluna(q, "opnfcod"), Coluna(q, "opnfdes")});
}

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
    QStringList somas;
    for (size_t i = 0; i < informacoes.size(); ++i) {
        QStringList partes;
        for (const QString &valor : informacoes[i].Valores)
            partes.append(QStringLiteral("coalesce(sum(round(cast(%1 as numeric), 2)) filter "
                                         "(where nfi.nficfopcod = any(cast(:grupo%2 as "
                                         "integer[]))), 0)")
                              .arg(valor)
                              .arg(i));
        somas.append(partes.join(QStringLiteral(" + ")) + QStringLiteral(" as valor%1").arg(i));
    }
    TQuery q(&dbvux());
    Abre(q, QStringLiteral("select ") + somas.join(QStringLiteral(", ")) + NotasDoFiltro());
    for (size_t i = 0; i < informacoes.size(); ++i)
        q.Params()
            .ParamByName(QStringLiteral("grupo%1").arg(i))
            .SetAsString(ArrayCFOPEventos(informacoes[i].Grupo));
    q.Open();
    Titulo(QStringLiteral("REGISTRO 0450: TABELA DE INFORMAÇÃO COMPLEMENTAR/OBSERVAÇÃO"));
    for (size_t i = 0; i < informacoes.size(); ++i)
        if (q.FieldByName(QStringLiteral("valor%1").arg(i)).AsFloat() > 0)
            arquivo_.Grava(Bloco0, {QStringLiteral("0450"), QLatin1String(informacoes[i].Codigo),
                                    QString::fromUtf8(informacoes[i].Descricao)});
}
