// Every form key and every classic-menu item the program registers opened and closed again:
// each either opens its screen (or dialog, companion program or link) and closes it again without
// error, or says in Portuguese why it does not open ("Tela ainda não disponível nesta versão.", a
// stock count running …). The walk itself is in PercursoTelasTestSupport.h.
#include "app/tests/PercursoTelasTestSupport.h"

#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <gtest/gtest.h>

using namespace percurso_telas;

namespace {

// Run only by the parent, in a child process (disabled in a normal run).
TEST_F(PercursoTelasLote, DISABLED_Lote)
{
    RodaLote();
}

TEST(PercursoTelas, CadaChaveAbreEFechaOuDizPorQueNao)
{
    const QStringList ids = ChavesRegistradas();
    ASSERT_GT(ids.size(), 500);
    OpcoesPercurso opcoes;
    opcoes.paralelos = Paralelos();
    QElapsedTimer tempo;
    tempo.start();
    const QList<Resultado> resultados = PercorreEmFilhos(ids, opcoes);

    int abertas = 0;
    int recusadas = 0;
    QHash<QString, int> motivos;
    QStringList telas;
    for (const Resultado &r : resultados) {
        if (r.Estado == QLatin1String("aberta")) {
            ++abertas;
            telas << r.Id + QStringLiteral(" → ") + r.Detalhe;
        } else if (r.Estado == QLatin1String("recusada")) {
            ++recusadas;
            ++motivos[r.Detalhe];
        } else {
            ADD_FAILURE() << r.Id.toStdString() << ": " << r.Detalhe.toStdString();
        }
    }
    std::printf("percurso: %d chaves e itens em %.1f s: %d abertas, %d recusadas\n",
                int(resultados.size()), double(tempo.elapsed()) / 1000, abertas, recusadas);
    for (const QString &tela : telas)
        std::printf("  aberta %s\n", tela.toUtf8().constData());
    for (auto it = motivos.cbegin(); it != motivos.cend(); ++it)
        std::printf("  %4d recusadas: %s\n", it.value(), it.key().toUtf8().constData());
    // The screens built so far open.
    EXPECT_GT(abertas, 60);
    EXPECT_GT(recusadas, 0);
}

// The walk itself: a key that crashes, one that hangs, one that shows an English exception text
// and one that shows a statement each fail by name, and the keys after them in their batch are
// still opened.
TEST(PercursoTelas, ChavesQuebradasFalhamComSeuNome)
{
    const QStringList ids = {
        "chave:formcbo", "chave:percursoqueda",  "chave:formpais",    "chave:percursotrava",
        "chave:formuf",  "chave:percursoingles", "chave:percursosql", "chave:formcat",
    };
    OpcoesPercurso opcoes;
    opcoes.paralelos = 1;
    opcoes.limiteChave = 8;
    opcoes.quebradas = true;
    const QList<Resultado> resultados = PercorreEmFilhos(ids, opcoes);
    QHash<QString, Resultado> por;
    for (const Resultado &r : resultados)
        por.insert(r.Id, r);

    for (const char *boa : {"chave:formcbo", "chave:formpais", "chave:formuf", "chave:formcat"})
        EXPECT_EQ(por.value(QString::fromLatin1(boa)).Estado, "aberta")
            << boa << ": " << por.value(QString::fromLatin1(boa)).Detalhe.toStdString();
    const struct
    {
        const char *id;
        const char *detalhe;
    } quebradas[] = {
        {"chave:percursoqueda", "queda do processo"},
        {"chave:percursotrava", "tempo esgotado"},
        {"chave:percursoingles", "texto em inglês"},
        {"chave:percursosql", "texto de SQL"},
    };
    for (const auto &q : quebradas) {
        const Resultado r = por.value(QString::fromLatin1(q.id));
        EXPECT_EQ(r.Estado, "falha") << q.id;
        EXPECT_TRUE(r.Detalhe.contains(QString::fromUtf8(q.detalhe)))
            << q.id << ": " << r.Detalhe.toStdString();
    }
}

} // namespace
