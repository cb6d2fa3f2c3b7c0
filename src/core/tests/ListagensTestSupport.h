#pragma once

// Listing tests: dbvux() on this process's test database, a set of parties of our own (codes
// 5001 on) and helpers to drive a listing dialog from a scripted answer.
#include "FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "testsupport/TestDatabase.h"

#include <QHeaderView>

// Readable QString values in test failures.
inline void PrintTo(const QString &texto, std::ostream *saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

struct ParteTeste
{
    int codigo;
    const char *nome;
    const char *fantasia;
    const char *situacao;
};

// The parties every listing test sees (codes 5001 to 5007).
inline const std::vector<ParteTeste> &PartesTeste()
{
    static const std::vector<ParteTeste> partes = {
        {5001, "JOAO DA SILVA", "Loja Central", "A"}, {5002, "MARIA SOUZA", "Loja Norte", "A"},
        {5003, "JOAO PEREIRA", "Loja Central", "I"},  {5004, "ANA_LIMA", "Loja Sul", "A"},
        {5005, "ANAXLIMA", "Loja Sul", "A"},          {5006, "PEDRO SILVA JOAO", "Loja Norte", "I"},
        {5007, "C:\\DADOS 50% OFF", "Loja Sul", "A"},
    };
    return partes;
}

// The listing statement over the test parties, searched on pardes.
inline QString SQLPartes(const QString &extra = QString())
{
    return QStringLiteral("select parcod, pardes, parfan, parsit from par where parcod between "
                          "5001 and 5999 ") +
           extra + QStringLiteral("and pardes like :0 order by pardes");
}

class ListagensTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        if (dbvux().InTransaction())
            dbvux().Rollback();
        dbvux().Execute(QStringLiteral("delete from par where parcod between 5001 and 99999"));
        for (const ParteTeste &p : PartesTeste())
            InserePar(p.codigo, QString::fromUtf8(p.nome), QString::fromUtf8(p.fantasia),
                      QString::fromLatin1(p.situacao));
        ListagemAberta = false;
        LookupConcluido = true;
        CodigoLookupAtual.clear();
        ColunaBuscaAtual = 0;
        ColunaListagemSalva = 0;
        OrdemDecrescenteBusca = false;
        UltimoSQLListagem.clear();
    }

    static void InserePar(int codigo, const QString &nome, const QString &fantasia = QString(),
                          const QString &situacao = QStringLiteral("A"))
    {
        TQuery q(&dbvux());
        q.SQL().SetText(QStringLiteral(
            "insert into par (parcod, pardes, parfan, parsit) values (:0, :1, :2, :3)"));
        q.Params()[0].SetAsInteger(codigo);
        q.Params()[1].SetAsString(nome);
        q.Params()[2].SetAsString(fantasia);
        q.Params()[3].SetAsString(situacao);
        q.ExecSQL();
    }
};

// Keys sent to a widget as a user types them (Backspace, Enter, Esc carry their characters).
inline void TeclaEm(QWidget *alvo, int qtKey)
{
    QString texto;
    if (qtKey == Qt::Key_Return)
        texto = QStringLiteral("\r");
    else if (qtKey == Qt::Key_Escape)
        texto = QString(QChar(27));
    else if (qtKey == Qt::Key_Backspace)
        texto = QString(QChar(8));
    else if (qtKey == Qt::Key_Space)
        texto = QStringLiteral(" ");
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &release);
}

// A click on a grid column's title.
inline void ClicaTitulo(TDBGrid *grid, int coluna)
{
    QHeaderView *cabecalho = grid->horizontalHeader();
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cabecalho->sectionViewportPosition(coluna) + 5, 5));
}

// The values of one column of the dataset's rows, in order (the cursor ends on the first row).
inline QStringList ValoresColuna(TDataSet &dados, const QString &campo)
{
    QStringList valores;
    for (dados.First(); !dados.Eof(); dados.Next())
        valores << dados.FieldByName(campo).AsString();
    dados.First();
    return valores;
}
