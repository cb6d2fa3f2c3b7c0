/*
 * Gives the holiday tests a known starting state and short ways to fill and read the tables. SetUp
 * opens the connection and cleans up before each test, not after, so rows a test commits stay
 * until the next SetUp. The insert helpers and Linhas work on the same db, so they also take part
 * in a transaction the test has opened on it.
 */
#pragma once

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h" // TQuery.h needs it complete
#include "testsupport/TestDatabase.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

// A connection to this process's test database with the holiday tables emptied, and small
// builders for holiday rows and companies.
class FeriadosFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.SetConnectionString(TestDatabase::ConnectionString());
        db.Open();
        db.Execute(QStringLiteral("delete from feriados"));
        db.Execute(QStringLiteral("delete from feriadosmv"));
        // Codes from 5000 to 9999 belong to the tests; other companies are left alone. The tables
        // are emptied in the reverse of the order in which InsereEmpresa fills them, so the par
        // row goes last.
        db.Execute(QStringLiteral("delete from conf where confempparcod between 5000 and 9999"));
        db.Execute(QStringLiteral("delete from emp where empparcod between 5000 and 9999"));
        db.Execute(QStringLiteral("delete from par where parcod between 5000 and 9999"));
    }

    void TearDown() override
    {
        // A test that stops halfway through a transaction leaves it open; its changes are undone
        // here.
        if (db.InTransaction())
            db.Rollback();
    }

    // fer_ano NULL unless given.
    void InsereFeriado(const char *descricao, const char *fixo, const char *dia, const char *mes,
                       const char *ano = nullptr)
    {
        // Day, month and year are stored as text, which lets a day be a rule such as "2D", the
        // second Sunday, or a deliberately wrong value.
        db.Execute(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, fer_mes, "
                                  "fer_ano) values (:0, :1, :2, :3, :4)"),
                   VarArrayOf({Variant(descricao), Variant(fixo), Variant(dia), Variant(mes),
                               ano ? Variant(ano) : Variant::Null()}));
    }

    // The code should lie between 5000 and 9999, or the next SetUp will not remove the rows.
    void InsereEmpresa(int codigo, const char *trabalhaSabado)
    {
        db.Execute(QStringLiteral("insert into par (parcod, pardes) values (:0, 'EMPRESA')"),
                   Variant(codigo));
        db.Execute(QStringLiteral("insert into emp (empparcod) values (:0)"), Variant(codigo));
        db.Execute(QStringLiteral("insert into conf (confempparcod, conf_trab_sabado) "
                                  "values (:0, :1)"),
                   VarArrayOf({Variant(codigo), Variant(trabalhaSabado)}));
    }

    // Every row of a statement, each column as text (NULL as "<null>").
    QList<QStringList> Linhas(const char *sql)
    {
        TQuery query(&db);
        query.SQL().SetText(QString::fromUtf8(sql));
        query.Open();
        QList<QStringList> linhas;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList linha;
            for (int i = 0; i < query.FieldCount(); ++i) {
                linha << (query.Fields(i).IsNull() ? QStringLiteral("<null>")
                                                   : query.Fields(i).AsString());
            }
            linhas << linha;
        }
        return linhas;
    }

    QString Valor(const char *sql)
    {
        const QList<QStringList> linhas = Linhas(sql);
        // "<sem linhas>" tells an empty result apart from a NULL in the first column, which comes
        // back as "<null>".
        return linhas.isEmpty() ? QStringLiteral("<sem linhas>") : linhas[0].value(0);
    }

    TDatabase db;
};
