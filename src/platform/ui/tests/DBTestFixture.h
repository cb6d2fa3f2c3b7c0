#pragma once

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Edit.h"
#include "platform/ui/tests/UiTestHelpers.h"
#include "testsupport/TestDatabase.h"

#include <QStringList>

#include <memory>

// A test form over a real query: table "cli" (three clients) and "cid" (two cities) in this
// process's database, a cached TQuery on cli with its update statements, a data source, and
// a plain edit to move the focus to. Messages the application handler receives are kept in
// `messages` instead of being shown.
class DBFormTest : public UiTest
{
protected:
    static TDatabase &Db()
    {
        static TDatabase db;
        TestDatabase::Conecta(db);
        return db;
    }

    void SetUp() override
    {
        UiTest::SetUp();
        TDatabase &db = Db();
        db.Execute(QStringLiteral("drop table if exists cli cascade"));
        db.Execute(QStringLiteral("drop table if exists cid cascade"));
        db.Execute(QStringLiteral(
            "create table cid (cidcod int primary key, cidnome varchar(30) not null)"));
        db.Execute(QStringLiteral("insert into cid values (1, 'Campinas'), (2, 'Santos')"));
        db.Execute(QStringLiteral(
            "create table cli (clicod int primary key, clinome varchar(40), clicep varchar(8),"
            " cliativo char(1), clifrete char(1), cliobs text, clinasc date,"
            " clilimite numeric(12,2), clicidcod int, cliuf varchar(2))"));
        db.Execute(QStringLiteral(
            "insert into cli values"
            " (1, 'ANA', '01310100', 'S', 'C', 'primeira', '1980-05-17', 1500.5, 1, 'SP'),"
            " (2, 'BRUNO', '11010000', 'N', 'F', 'segunda', '1990-12-01', 20, 2, 'RJ'),"
            " (3, 'CARLA', null, null, null, null, null, null, null, null)"));

        form = std::make_unique<TForm>();
        form->resize(700, 500);
        other = new TEdit(form.get());
        other->SetName(QStringLiteral("EditOutro"));
        other->move(600, 5);
        query = new TQuery(&db, form.get());
        query->setObjectName(QStringLiteral("QueryCli"));
        query->SQL().SetText(QStringLiteral("select * from cli order by clicod"));
        query->SetCachedUpdates(true);
        update = new TUpdateSQL(form.get());
        update->ModifySQL().SetText(QStringLiteral(
            "update cli set clinome = :clinome, clicep = :clicep, cliativo = :cliativo,"
            " clifrete = :clifrete, cliobs = :cliobs, clinasc = :clinasc,"
            " clilimite = :clilimite, clicidcod = :clicidcod, cliuf = :cliuf"
            " where clicod = :OLD_clicod"));
        update->InsertSQL().SetText(QStringLiteral(
            "insert into cli (clicod, clinome, clicep) values (:clicod, :clinome, :clicep)"));
        update->DeleteSQL().SetText(QStringLiteral("delete from cli where clicod = :OLD_clicod"));
        query->SetUpdateObject(update);
        source = new TDataSource(form.get());
        source->SetDataSet(query);

        Application().OnException = [this](QObject *, const Exception &e) {
            messages << e.Message();
        };
    }

    void TearDown() override
    {
        form.reset();
        UiTest::TearDown();
    }

    // The value of one column of one client, as text ("null" for NULL), read from the table.
    static QString Stored(int code, const char *column)
    {
        TQuery q(&Db());
        q.SQL().SetText(QStringLiteral("select %1 from cli where clicod = :0")
                            .arg(QString::fromLatin1(column)));
        q.Params().SetValues(Variant(code));
        q.Open();
        return q.Fields(0).IsNull() ? QStringLiteral("null") : q.Fields(0).AsString();
    }

    // Writes the query's cached changes to the table.
    void Apply()
    {
        query->ApplyUpdates();
        query->CommitUpdates();
    }

    std::unique_ptr<TForm> form;
    TEdit *other = nullptr;
    TQuery *query = nullptr;
    TUpdateSQL *update = nullptr;
    TDataSource *source = nullptr;
    QStringList messages;
};
