#include "fiscal/book/ExportacaoFinanceira.h"

#include "core/data/Conexao.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/ValidadorExportacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>

#include <array>

namespace {

// The open titles issued in the period, of the company (every company for 0), each with its
// own company: the title line's columns. The supplier's accounting codes take precedence over
// the client's; a fixed-width code is read without its padding.
const char *const SQLTitulosExportacao =
    "with titulos as (select cpr.cprempparcod as empresa, cpr.cprcod, cpr.cprparcod, "
    "conta.conta_conta_contabil as conta_debito, coalesce(cast(forn.forcodcont as varchar(20)), "
    "cli.clicodcont) as conta_credito, coalesce(coalesce(forn.forcodhistcont, "
    "cli.clicodhistcont), 0) as hist_padrao, 'NFe: ' || coalesce(cast(cpr.cprdocnum as text), "
    "'') || ' Conta:' || coalesce(conta.conta_descricao, '') as compl_hist, cpr.cprdlan as "
    "data_lanc, cpr.cprvt as valor, regexp_replace(cpr.cprobs, E'[\\n\\r]+', ' ', 'g') as "
    "observacao from cpr join conta on conta.conta_id = cpr.cpr_conta_id left join cli on "
    "cpr.cprparcod = cli.cliparcod left join forn on cpr.cprparcod = forn.forparcod where "
    "cpr.cprsta = 'A' and (cast(:empresa as integer) = 0 or cpr.cprempparcod = :empresa) and "
    "date(cpr.cprdemi) between :inicio and :fim) ";

// The order every statement walks the titles and their links in.
const char *const OrdemVinculos = " order by t.cprcod, t.empresa, cde.cdecprpgcod, cde.cdedoccod";

// The columns of a line, in the statements' names.
constexpr std::array<const char *, 7> ColunasLinha = {
    "conta_debito", "conta_credito", "hist_padrao", "compl_hist",
    "data_lanc",    "valor",         "observacao"};

// One selection's cursor: its columns read once by name, the key that ties its rows to the
// title (and to the link) they belong to.
class TCursorExportacao
{
public:
    TCursorExportacao(const QString &sql, const TOpcoesExportacao &o) : consulta_(&dbvux())
    {
        consulta_.SQL().SetText(sql);
        consulta_.Params().ParamByName(QStringLiteral("empresa")).SetAsInteger(o.Empresa);
        consulta_.Params().ParamByName(QStringLiteral("inicio")).SetAsDate(o.Inicio);
        consulta_.Params().ParamByName(QStringLiteral("fim")).SetAsDate(o.Fim);
        consulta_.Open();
        for (std::size_t i = 0; i < ColunasLinha.size(); ++i)
            colunas_[i] = &consulta_.FieldByName(QLatin1String(ColunasLinha[i]));
        for (const char *chave : {"empresa", "cprcod", "cdecprpgcod", "cdedoccod"})
            if (TField *f = consulta_.FindField(QLatin1String(chave)))
                chaves_.append(f);
    }

    TQuery &Consulta() { return consulta_; }
    bool Eof() const { return consulta_.Eof(); }
    void Next() { consulta_.Next(); }

    // The first `n` key values of the current row.
    std::array<int, 4> Chave() const
    {
        std::array<int, 4> chave{};
        for (qsizetype i = 0; i < chaves_.size(); ++i)
            chave[std::size_t(i)] = chaves_[i]->AsInteger();
        return chave;
    }
    // Whether the current row belongs to `chave` over its first `n` values.
    bool Pertence(const std::array<int, 4> &chave, int n) const
    {
        if (Eof())
            return false;
        const std::array<int, 4> minha = Chave();
        return std::equal(minha.begin(), minha.begin() + n, chave.begin());
    }

    // The line of the current row with the sequence number `sequencia`.
    QString Linha(int sequencia) const
    {
        const auto texto = [this](int i) { return colunas_[std::size_t(i)]->AsString(); };
        const TField &data = *colunas_[4];
        return LinhaLivro(
            {QString(), QString(), QString(), texto(0), texto(1), texto(2), QStringLiteral("N"),
             QStringLiteral("N"), texto(3),
             data.IsNull() ? QString() : data.AsDate().toString(QStringLiteral("ddMMyy")),
             ValorLivro(colunas_[5]->AsFloat()), texto(6), QStringLiteral("N"),
             QString::number(sequencia)});
    }

    QString Texto(const char *coluna) const
    {
        return consulta_.FieldByName(QLatin1String(coluna)).AsString();
    }

private:
    TQuery consulta_;
    std::array<TField *, ColunasLinha.size()> colunas_{};
    QList<TField *> chaves_;
};

} // namespace

TExportacaoFinanceira::TExportacaoFinanceira(const TOpcoesExportacao &opcoes) : opcoes_(opcoes) {}

QString TExportacaoFinanceira::CaminhoArquivo(const QString &pasta, const QDate &inicio,
                                              const QDate &fim)
{
    return QDir(pasta).filePath(QStringLiteral("Exportacao_") + DataLivro(inicio) +
                                QLatin1Char('_') + DataLivro(fim) + QStringLiteral(".txt"));
}

QString TExportacaoFinanceira::SQLTitulos()
{
    return QLatin1String(SQLTitulosExportacao) +
           QStringLiteral("select t.* from titulos t order by t.cprcod, t.empresa");
}

QString TExportacaoFinanceira::SQLDocumentos()
{
    // One row per link of an instalment of the title to a document, the document line's
    // columns only when the document is settled ('BA') and of the title's company.
    return QLatin1String(SQLTitulosExportacao) +
           QStringLiteral(
               "select t.empresa, t.cprcod, cde.cdecprpgcod, cde.cdedoccod, d.cpr_cod is not "
               "null as tem_documento, coalesce(cast(forn.forcodcont as varchar(20)), "
               "cli.clicodcont) as conta_debito, '' as conta_credito, "
               "coalesce(forn.forcodhistcont, cli.clicodhistcont) as hist_padrao, 'NFe: ' || "
               "coalesce(d.cpr_nfnum, '') || ' Conta:' || coalesce(d.cpr_conta_des, '') as "
               "compl_hist, d.cpr_dtemi as data_lanc, d.cpr_vlpag as valor, "
               "regexp_replace(d.cpr_obs, E'[\\n\\r]+', ' ', 'g') as observacao from titulos t "
               "join cde on cde.cdecprpgcprcod = t.cprcod and cde.cdecprpgcprempparcod = "
               "t.empresa left join sd.vw_cpr d on d.cpr_cod = cde.cdedoccod and d.cpr_sta = "
               "'BA' and d.cpr_emp_cod = t.empresa left join cli on d.cpr_dev_cod = "
               "cli.cliparcod left join forn on d.cpr_dev_cod = forn.forparcod") +
           QLatin1String(OrdemVinculos);
}

QString TExportacaoFinanceira::SQLMovimentos()
{
    // The first settled movement (by its code) of each linked document, in a register with an
    // accounting account, of the title's company.
    return QLatin1String(SQLTitulosExportacao) +
           QStringLiteral(
               "select t.empresa, t.cprcod, cde.cdecprpgcod, cde.cdedoccod, m.* from titulos t "
               "join cde on cde.cdecprpgcprcod = t.cprcod and cde.cdecprpgcprempparcod = "
               "t.empresa join lateral (select '' as conta_debito, v.cxmv_cx_conta_contabil as "
               "conta_credito, coalesce(forn.forcodhistcont, cli.clicodhistcont) as "
               "hist_padrao, 'NFe: ' || coalesce(v.cxmv_numdoc, '') || ' Conta:' || "
               "coalesce(v.cxmv_conta_des, '') as compl_hist, v.cxmv_dtconc as data_lanc, "
               "v.cxmv_vl as valor, regexp_replace(v.cxmv_obs, E'[\\n\\r]+', ' ', 'g') as "
               "observacao from sd.vw_cxmv v left join cli on v.cxmv_par_cod = cli.cliparcod "
               "left join forn on v.cxmv_par_cod = forn.forparcod where v.cxmvsta = 'B' and "
               "v.cxmv_cx_conta_contabil is not null and v.cxmv_emp_cod = t.empresa and "
               "v.cxmv_doc_cod = cde.cdedoccod order by v.cxmv_cod limit 1) m on true") +
           QLatin1String(OrdemVinculos);
}

QString TExportacaoFinanceira::Exporta()
{
    const TOpcoesExportacao &o = opcoes_;
    TCursorExportacao titulos(SQLTitulos(), o);
    if (titulos.Eof())
        return QString();

    // The titles without an account to debit or to credit; the export goes on whatever they say.
    if (o.LimpaValidacao)
        o.LimpaValidacao();
    const auto valida = [&](const char *coluna, const QString &titulo, const QString &falta) {
        QStringList linhas{QString(), titulo};
        for (titulos.Consulta().First(); !titulos.Eof(); titulos.Next())
            if (titulos.Texto(coluna).isEmpty())
                linhas << QStringLiteral("*** Parceiro ") + titulos.Texto("cprparcod") + falta;
        return linhas;
    };
    QStringList validacao{QStringLiteral("** Validação")};
    validacao << valida("conta_debito", QStringLiteral("** Conta Debito"),
                        QStringLiteral(" sem conta de débito cadastrada"))
              << valida("conta_credito", QStringLiteral("** Conta Credito"),
                        QStringLiteral(" sem conta de credito cadastrada"))
              << QString() << QStringLiteral("** Fim das validações");
    if (o.Validacao)
        for (const QString &linha : validacao)
            o.Validacao(linha);
    if (o.IniciaProgresso)
        o.IniciaProgresso(titulos.Consulta().RecordCount());

    const QString caminho = CaminhoArquivo(o.Pasta, o.Inicio, o.Fim);
    TArquivoFiscal arquivo(caminho, std::make_unique<TValidadorExportacao>());
    TCursorExportacao documentos(SQLDocumentos(), o);
    TCursorExportacao movimentos(SQLMovimentos(), o);
    int sequencia = 0;
    for (titulos.Consulta().First(); !titulos.Eof(); titulos.Next()) {
        arquivo.WriteLine(titulos.Linha(++sequencia));
        const std::array<int, 4> titulo = titulos.Chave();
        for (; documentos.Pertence(titulo, 2); documentos.Next()) {
            if (documentos.Consulta().FieldByName(QStringLiteral("tem_documento")).AsBoolean())
                arquivo.WriteLine(documentos.Linha(++sequencia));
            const std::array<int, 4> vinculo = documentos.Chave();
            for (; movimentos.Pertence(vinculo, 4); movimentos.Next())
                arquivo.WriteLine(movimentos.Linha(++sequencia));
        }
        if (o.AvancaProgresso)
            o.AvancaProgresso();
    }
    if (!documentos.Eof() || !movimentos.Eof())
        throw EArquivoFiscal(
            QStringLiteral("Exportação: documentos ou movimentos fora da ordem dos títulos."));
    arquivo.Close();
    return caminho;
}
