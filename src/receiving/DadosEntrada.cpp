/*
 * Creates the queries, sources and update objects of the entry screens and generates the SQL that
 * writes their rows. NovaQuery only sets the text and leaves the query closed; NovaAtualizacao
 * then turns on cached updates and, when given columns, has DefineGravacao build the statements.
 * NovosDadosNotaEntrada and NovosDadosDocumentos assemble whole sets from these pieces.
 * Parameterised queries are afterwards opened through AbreComParametros, whose values must follow
 * the order of the placeholders. All the objects are created with `dono` as owner, so the returned
 * structs only carry pointers to them.
 */
#include "receiving/DadosEntrada.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace entrada {

// Builds the three statements from the same lists. Table t with columns a, b and key k gives
// "insert into t (a, b) values (:a, :b)", "update t set a = :a, b = :b where k = :OLD_k" and
// "delete from t where k = :OLD_k". Names go into the text as they are, so they must be plain SQL
// identifiers, and at least one key or a restriction is needed to complete the where clause.
void DefineGravacao(TUpdateSQL *us, const QString &tabela, const QStringList &colunas,
                    const QStringList &chave, const QString &restricao)
{
    QStringList parametros, atribuicoes, condicoes;
    for (const QString &c : colunas) {
        parametros << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    // The OLD_ prefix asks the update object for the value the field had before the edit, so a row
    // is still found when its key column itself was changed.
    for (const QString &k : chave)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
    // Joined as raw SQL with "and" after the keys; the insert is not affected by it.
    if (!restricao.isEmpty())
        condicoes << restricao;
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                            condicoes.join(QStringLiteral(" and ")));
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                            condicoes.join(QStringLiteral(" and ")));
}

TQuery *NovaQuery(QObject *dono, const QString &nome, const QString &sql)
{
    auto *q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabase(&dbvux());
    q->SQL().SetText(sql);
    return q;
}

TDataSource *NovaFonte(QObject *dono, const QString &nome, TDataSet *q)
{
    auto *ds = new TDataSource(dono);
    ds->setObjectName(nome);
    ds->SetDataSet(q);
    return ds;
}

TUpdateSQL *NovaAtualizacao(QObject *dono, TQuery *q, const QString &nome, const QString &tabela,
                            const QStringList &colunas, const QStringList &chave,
                            const QString &restricao)
{
    auto *us = new TUpdateSQL(dono);
    us->setObjectName(nome);
    // Edits stay in the query's cache until they are applied, and the update object supplies the
    // statements used then.
    q->SetCachedUpdates(true);
    q->SetUpdateObject(us);
    // Without columns the generated SQL would be malformed, as in "insert into doc () values ()",
    // so the statements are left unset and must be filled in before rows are written.
    if (!colunas.isEmpty())
        DefineGravacao(us, tabela, colunas, chave, restricao);
    return us;
}

// Value i goes to parameter i, so the list must not be longer than the query's parameters;
// parameters past its end are not touched here.
void AbreComParametros(TQuery *q, const QList<Variant> &valores)
{
    q->Close();
    for (int i = 0; i < valores.size(); ++i)
        q->Params()[i].SetValue(valores[i]);
    q->Open();
}

// The filters compare with a literal 0 instead of a parameter, so these queries can be opened
// directly, without AbreComParametros.
TDadosDocumentos NovosDadosDocumentos(QObject *dono)
{
    TDadosDocumentos d;
    d.Doc = NovaQuery(dono, QStringLiteral("QueryDoc"),
                      QStringLiteral("select * from doc where doccod=0"));
    d.USDoc = NovaAtualizacao(dono, d.Doc, QStringLiteral("USDoc"), QStringLiteral("doc"), {}, {});
    d.CDE = NovaQuery(dono, QStringLiteral("QueryCDE"),
                      QStringLiteral("select * from cde where cdedoccod=0"));
    d.USCDE = NovaAtualizacao(dono, d.CDE, QStringLiteral("USCDE"), QStringLiteral("cde"), {}, {});
    d.Docs = NovaQuery(dono, QStringLiteral("QueryDocs"),
                       QStringLiteral("select * from docs where docsdoccod=0"));
    d.USDocs =
        NovaAtualizacao(dono, d.Docs, QStringLiteral("USDocs"), QStringLiteral("docs"), {}, {});
    return d;
}

// Only the queries' names take the prefix: "Q" gives "QNF", but the source is still "DsNF" and the
// update object "UsNF". Two sets under one owner would therefore repeat those names.
TDadosNotaEntrada NovosDadosNotaEntrada(QObject *dono, const QString &prefixo,
                                        const QStringList &colunasNF)
{
    // The static lists are split once, on the first call, and shared by later ones. A column
    // missing from a list is left out of both the insert and the update, even if the query shows
    // it.
    static const QStringList ColunasNF =
        QStringLiteral("nfcadusuparcod nfcadhorario nfaltusuparcod nfalthorario nfcod nfempparcod "
                       "nfparcod nfnum nfserie nfsta nfdtemi nfdtsai nfhrsai nfopnfcod nfespecie "
                       "nftipoemissao nfmodelo nfvl nfvlpro nfbcicms nfvlicms nfbcicmsst "
                       "nfvlicmsst nfvlfrete nfvlseguro nfvldesc nfvloutrasdesp nfvlipi "
                       "nfvlisento nfvloutros nftipofrete nfpesobruto nfpesoliq nfvol nfnumvol "
                       "nfpvcod nfplpgcod nftccod nfsupparcod nfrcaauxparcod nfcarcod "
                       "nfcarcodorig nfordcar nftranspcod nfveicod nfmotparcod nfrcaparcod "
                       "nfconhecfretecod nfpccod nfdevolnum nfdevolserie nfdevolnfcod "
                       "nfmotivdevolnfcod")
            .split(QLatin1Char(' '));
    // The key columns nfodnfcod and nfodseq are also written, so an insert stores them and a
    // renumbered line is updated through its old values.
    static const QStringList ColunasNFOD =
        QStringLiteral("nfodforparcod nfodnum nfodserie nfodnfempparcod nfodnfparcod nfodnfnum "
                       "nfodnfserie nfodnfcod nfodseq nfodopnfcod nfoddemi nfoddsai nfoddlan "
                       "nfoddvenc nfodvc nfodbcicms nfodvicms nfodtccod")
            .split(QLatin1Char(' '));
    // cprtipo is written from the row, while the query below reads only 'CPF'; a title saved with
    // another type would not come back on reopening.
    static const QStringList ColunasCPR =
        QStringLiteral("cprempparcod cprcod cprtipo cprmodg cprparcod cprdocnum cprdocserie "
                       "cprprev cprdemi cprdlan cprvt cprobs cprfunparcod cprdevparcod "
                       "cpr_cart_codigo cpr_notafiscal cpr_conta_id cpr_cc_id cprnfcod cprsta")
            .split(QLatin1Char(' '));
    const auto nome = [&prefixo](const char *n) { return prefixo + QLatin1String(n); };
    TDadosNotaEntrada d;
    d.NF = NovaQuery(dono, nome("NF"), QStringLiteral("select * from nf where nfcod=:0 "));
    // The sum is a new list, so one caller's extra columns do not reach the static list that the
    // next caller uses.
    d.UsNF = NovaAtualizacao(dono, d.NF, QStringLiteral("UsNF"), QStringLiteral("nf"),
                             ColunasNF + colunasNF, {QStringLiteral("nfcod")});
    d.DsNF = NovaFonte(dono, QStringLiteral("DsNF"), d.NF);
    d.NFE = NovaQuery(dono, nome("NFE"), QStringLiteral("select * from nfe where nfenfcod=:0 "));
    d.USNFE = NovaAtualizacao(dono, d.NFE, QStringLiteral("USNFE"), QStringLiteral("nfe"), {}, {});
    d.DsNFE = NovaFonte(dono, QStringLiteral("DsNFE"), d.NFE);
    // The values go in the order number, series, partner, company. The CPR query below takes the
    // same four in the same order, so one list can open both.
    d.NFOD = NovaQuery(
        dono, nome("NFOD"),
        QStringLiteral("select *,cast('' as varchar) as nfodobs from nfod where (nfodnfnum = :0) "
                       "and (nfodnfserie = :1) and (nfodnfparcod =:2) and (nfodnfempparcod = "
                       ":3)"));
    // Keyed on the entry and the line: the entry's code alone names all its documents.
    d.UsNFOD =
        NovaAtualizacao(dono, d.NFOD, QStringLiteral("UsNFOD"), QStringLiteral("nfod"), ColunasNFOD,
                        {QStringLiteral("nfodnfcod"), QStringLiteral("nfodseq")});
    d.DsNFOD = NovaFonte(dono, QStringLiteral("DsNFOD"), d.NFOD);
    d.CPR = NovaQuery(dono, nome("CPR"),
                      QStringLiteral("select * from cpr where cprdocnum = :0 and cprdocserie = "
                                     ":1 and cprparcod = :2 and cprempparcod = :3 and cprtipo "
                                     "= 'CPF'"));
    // Read by document but written by company and code, so changing the document's number or
    // series still updates the same title.
    d.UsCPR =
        NovaAtualizacao(dono, d.CPR, QStringLiteral("UsCPR"), QStringLiteral("cpr"), ColunasCPR,
                        {QStringLiteral("cprempparcod"), QStringLiteral("cprcod")});
    d.DsCPR = NovaFonte(dono, QStringLiteral("DsCPR"), d.CPR);
    return d;
}

// The reference is to a list that lives until the program ends; a caller that needs more columns
// has to add them to a copy.
const QStringList &ColunasParcelaEntrada()
{
    static const QStringList colunas =
        QStringLiteral("cprpgcprempparcod cprpgcprcod cprpgcod cprpgdvenc cprpgdvenco cprpgv "
                       "cprpgsta cprpgtccod cprpgmoradiav cprpgdescv cprpg_d_lanc "
                       "cprpg_d_competencia cprpgparc")
            .split(QLatin1Char(' '));
    return colunas;
}

} // namespace entrada
