#include "receiving/DadosEntrada.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace entrada {

void DefineGravacao(TUpdateSQL *us, const QString &tabela, const QStringList &colunas,
                    const QStringList &chave, const QString &restricao)
{
    QStringList parametros, atribuicoes, condicoes;
    for (const QString &c : colunas) {
        parametros << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    for (const QString &k : chave)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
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
    q->SetCachedUpdates(true);
    q->SetUpdateObject(us);
    if (!colunas.isEmpty())
        DefineGravacao(us, tabela, colunas, chave, restricao);
    return us;
}

void AbreComParametros(TQuery *q, const QList<Variant> &valores)
{
    q->Close();
    for (int i = 0; i < valores.size(); ++i)
        q->Params()[i].SetValue(valores[i]);
    q->Open();
}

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

} // namespace entrada
