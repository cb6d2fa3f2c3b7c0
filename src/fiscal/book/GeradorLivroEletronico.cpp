#include "fiscal/book/GeradorLivroEletronico.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/ConfiguracaoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/ValidadorLivroPipe.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QScopeGuard>

#include <memory>

namespace {

TCFOPLivroEletronico &ListasCFOP()
{
    static TCFOPLivroEletronico listas;
    return listas;
}

bool ListasCFOPMontadas = false;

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
    QStringList textos;
    for (const int c : lista)
        textos.append(QString::number(c));
    return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString ColunaLivro(TQuery &q, const char *coluna)
{
    return q.FieldByName(QLatin1String(coluna)).AsString();
}

} // namespace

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
    l.CFOPSaidasSTInternas = {5403};
    l.CFOPSaidasSTInterestaduais = {6403};
    l.CFOPSaidasST = JuntaCFOP({l.CFOPSaidasSTInternas, l.CFOPSaidasSTInterestaduais});
    l.CFOPLivro = JuntaCFOP({l.CFOPEntradas, l.CFOPSaidasST, l.CFOPSaidas});
    ListasCFOPMontadas = true;
}

const TCFOPLivroEletronico &CFOPLivroEletronico()
{
    if (!ListasCFOPMontadas)
        MontaCFOPLivroEletronico();
    return ListasCFOP();
}

namespace CFOPTare {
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
const QList<int> Tare = {5101, 5102, 5202, 5403, 5405, 5910, 5905, 5949, 6101,
                         6102, 6201, 6202, 6403, 6404, 6411, 6910, 6949, 6919};
} // namespace CFOPTare

QString TGeradorLivroEletronico::CaminhoArquivo(const QString &pasta, const QDate &inicio,
                                                const QDate &fim)
{
    return QDir(pasta).filePath(QStringLiteral("LE_") + DataLivro(inicio) + QLatin1Char('_') +
                                DataLivro(fim) + QStringLiteral(".txt"));
}

QString TGeradorLivroEletronico::ValorContabilItemSQL()
{
    return QStringLiteral(
        "round(coalesce(nfi.nfivl, 0) - coalesce(nfi.nfivldesc, 0) + coalesce(nfi.nfivlicmsst, 0)"
        " + coalesce(nfi.nfivlipi, 0) + coalesce(nfi.nfivl * nf.nfvloutrasdesp / nullif(nf.nfvlpro,"
        " 0), 0) + coalesce(nfi.nfivlfrete, 0) + coalesce(nfi.nfivlseguro, 0), 2)");
}

QString TGeradorLivroEletronico::ICMSCreditadoItemSQL()
{
    return QStringLiteral("case when opnf.opnfnat = 'E' and nfi.nfiaprovcredicms = 'N' then 0 "
                          "else round(coalesce(nfi.nfivlicms, 0), 2) end");
}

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

void TGeradorLivroEletronico::Titulo(const QString &titulo)
{
    if (Opcoes.Log)
        Opcoes.Log(titulo);
}

QString TGeradorLivroEletronico::NotasEscrituradas(bool especieOperacao)
{
    return QStringLiteral(" nf.nfcod > 0 and nf.nfempparcod = :empresa"
                          " and cast(nf.nfcadhorario as date) between :inicio and :fim"
                          " and (:natureza = '' or opnf.opnfnat = :natureza)"
                          " and opnf.opnfsta = 'GC' and opnf.opnftopnfcod <> 'AJ'"
                          " and nf.nfsta <> 'EX' and ") +
           (especieOperacao ? QStringLiteral("opnf.opnfesp = 'NF' ")
                            : QStringLiteral("nf.nfespecie = 'NF' "));
}

void TGeradorLivroEletronico::Abre(TQuery &consulta, const QString &sql)
{
    consulta.Close();
    consulta.SQL().SetText(sql);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("empresa")))
        p->SetAsInteger(Sessao.CodigoEmpresa);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("inicio")))
        p->SetAsDate(Opcoes.Inicio);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("fim")))
        p->SetAsDate(Opcoes.Fim);
    if (TParam *p = consulta.Params().FindParam(QStringLiteral("natureza")))
        p->SetAsString(Opcoes.FiltroNatureza);
}

bool TGeradorLivroEletronico::ConfereCFOP()
{
    TQuery q(&dbvux());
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
    if (q.Eof())
        return true;
    const QString tracos = QString(103, QLatin1Char('-')) + QStringLiteral("\r\n");
    QString texto = QStringLiteral("CFOPs não cadastrados para Livro Eletrônico:\r\n") + tracos;
    for (; !q.Eof(); q.Next())
        texto += ColunaLivro(q, "cfopcod") + QStringLiteral(" :: ") + ColunaLivro(q, "cfopdes") +
                 QStringLiteral("\r\n");
    texto += tracos + QStringLiteral("Deseja gerar mesmo assim?");
    return MostraMensagem(texto, MENS_CONFIRMACAO) != mrNo;
}

bool TGeradorLivroEletronico::Gera(bool tare)
{
    tare_ = tare;
    const QString natureza = Opcoes.FiltroNatureza;
    if (!natureza.isEmpty() && natureza != QLatin1String("E") && natureza != QLatin1String("S"))
        throw EArquivoFiscal(
            QStringLiteral("Filtro de natureza inválido: \"%1\" (use E, S ou vazio).")
                .arg(natureza));
    TQuery consulta(&dbvux());
    consulta_ = &consulta;
    const auto solta = qScopeGuard([this] {
        consulta_ = nullptr;
        arquivo_ = nullptr;
    });
    if (!ConfereCFOP())
        return false;

    if (Opcoes.LimpaLog)
        Opcoes.LimpaLog();
    if (Opcoes.Log)
        Opcoes.Log(QStringLiteral("Gerando livro Eletrônico no período ") +
                   Opcoes.Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                   Opcoes.Fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("..."));
    TArquivoLivroPipe arquivo(
        CaminhoArquivo(Opcoes.Pasta, Opcoes.Inicio, Opcoes.Fim),
        std::make_unique<TValidadorLivroEletronico>(Opcoes.Inicio, Opcoes.Fim));
    arquivo_ = &arquivo;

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
    arquivo.Close();
    Titulo(QStringLiteral("ok!"));
    Titulo(QStringLiteral("Arquivo gerado com sucesso."));
    return true;
}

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

void TGeradorLivroEletronico::GeraRegistro0125()
{
    const auto valor = [](const char *chave) {
        return ConfiguracaoFiscal(QStringLiteral("LivroEletronico"), QLatin1String(chave));
    };
    Titulo(QStringLiteral("REGISTRO 0125: DADOS DO TECNICO/EMPRESA"));
    arquivo_->Grava(QStringLiteral("0"),
                    {QStringLiteral("0125"), valor("SoftwareHouseNome"),
                     ExtraiDigitos(valor("SoftwareHouseCNPJ")),
                     ExtraiDigitos(valor("SoftwareHouseCPFTecnico")), valor("SoftwareHouseFone"),
                     QString(), valor("SoftwareHouseEmail")});
}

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
        arquivo_->Grava(bloco,
                        {QStringLiteral("0175"), CodigoPreenchido(ColunaLivro(q, "parcep"), 8),
                         ColunaLivro(q, "parrua"), QString(), QString(), ColunaLivro(q, "parbai"),
                         CodigoPreenchido(0, 8), QString(), ColunaLivro(q, "parfone"),
                         ColunaLivro(q, "parfax")});
    }
}

void TGeradorLivroEletronico::GeraRegistro0200()
{
    TQuery &q = *consulta_;
    if (!tare_) {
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

void TGeradorLivroEletronico::GeraRegistro0450()
{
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
        return QStringLiteral("round(cast(coalesce(%1, 0) as numeric), 2)")
            .arg(QString::fromLatin1(valor));
    };
    QStringList somas;
    for (size_t i = 0; i < observacoes.size(); ++i) {
        const TObservacao &o = observacoes[i];
        const QString valor =
            o.Mais ? arredondado(o.Valor) + QStringLiteral(" + ") + arredondado(o.Mais)
                   : arredondado(o.Valor);
        somas.append(QStringLiteral("coalesce(sum(%1) filter (where nfi.nficfopcod = "
                                    "any(cast(:lista%2 as integer[]))), 0) as valor%2")
                         .arg(valor)
                         .arg(i));
    }
    TQuery &q = *consulta_;
    Abre(q, QStringLiteral("select ") + somas.join(QStringLiteral(", ")) +
                QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
                               "nfi.nfinfcod = nf.nfcod where") +
                NotasEscrituradas());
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

void TGeradorLivroEletronico::GeraBlocosSemDados()
{
    TArquivoLivroPipe &a = *arquivo_;
    const auto abre = [this, &a](const QString &b, const QStringList &campos) {
        Titulo(QStringLiteral("REGISTRO ") + b + QStringLiteral("001: ABERTURA DO BLOCO ") + b);
        a.Grava(b, QStringList{b + QStringLiteral("001")} + campos);
    };
    const auto encerra = [this, &a](const QString &b) {
        Titulo(QStringLiteral("REGISTRO ") + b + QStringLiteral("990: ENCERRAMENTO DO BLOCO ") + b);
        a.GravaEncerramento(b, b + QStringLiteral("990"));
    };
    encerra(QStringLiteral("0"));
    for (const QString &b : {QStringLiteral("A"), QStringLiteral("B")}) {
        abre(b, {QStringLiteral("1"), ibge_});
        encerra(b);
    }
    abre(QStringLiteral("C"), {QStringLiteral("0")});
    encerra(QStringLiteral("C"));
    abre(QStringLiteral("D"), {QStringLiteral("1")});
    encerra(QStringLiteral("D"));
    abre(QStringLiteral("E"), {QStringLiteral("0")});
    encerra(QStringLiteral("E"));
    abre(QStringLiteral("H"), {QStringLiteral("1")});
    Titulo(QStringLiteral("REGISTRO H020: TOTAIS DO INVENTÁRIO"));
    a.Grava(QStringLiteral("H"), {QStringLiteral("H020"), DataLivro(Opcoes.Fim), ValorLivro(0)});
    encerra(QStringLiteral("H"));
    Titulo(QStringLiteral("REGISTRO 8001: ABERTURA DO BLOCO 8 - REGISTROS DO DISTRITO FEDERAL"));
    a.Grava(QStringLiteral("8"),
            {QStringLiteral("8001"), QStringLiteral("1"), QStringLiteral("DF")});
    encerra(QStringLiteral("8"));
    Titulo(QStringLiteral("REGISTRO 9001: ABERTURA DO BLOCO 9"));
    Titulo(QStringLiteral("REGISTRO 9900: REGISTROS DO ARQUIVO"));
    Titulo(QStringLiteral("REGISTRO 9990: ENCERRAMENTO DO BLOCO 9"));
    Titulo(QStringLiteral("REGISTRO 9999: ENCERRAMENTO DO ARQUIVO DIGITAL"));
    a.GravaBloco9();
}
