#pragma once

// The production tests: the stock screens' fixture with the applications ("MATERIA PRIMA" and
// a resale one), products with a cost and an application, and the listing answered.
#include "TelasEstoqueTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/db/TQuery.h"

namespace producao_teste {

using namespace estoque_teste;

class ProducaoTest : public TelasEstoqueTest
{
protected:
    static constexpr int AppMateriaPrima = 7501;
    static constexpr int AppRevenda = 7502;

    void SetUp() override
    {
        TelasEstoqueTest::SetUp();
        ExecutaSQL(QStringLiteral("insert into app (appcod, appdes) values (:0, 'MATERIA PRIMA'), "
                                  "(:1, 'REVENDA') on conflict do nothing"),
                   VarArrayOf({AppMateriaPrima, AppRevenda}));
    }

    // A product with a brand, its main packaging of `mult` units, `estoque` units, its real
    // cost, type ("PR", "CB", "KT") and application (0: none).
    static int ProdutoProducao(int procod, const char *tipo, int app, double custo,
                               double estoque = 100, double mult = 1)
    {
        const int uve = ProdutoMarca(procod, mult, estoque);
        ExecutaSQL(QStringLiteral("update pro set protipo = :0 where procod = :1"),
                   VarArrayOf({QString::fromLatin1(tipo), procod}));
        ExecutaSQL(QStringLiteral("update est set estappcod = :0, estcustoreal = :1, "
                                  "estcustocompra = :1 where estprocod = :2"),
                   VarArrayOf({app > 0 ? Variant(app) : Variant::Null(), custo, procod}));
        return uve;
    }

    // The next product listing: its codes checked, then `escolhido` chosen (0: closed).
    void EscolheNaListagem(const QString &codigosListados, int escolhido)
    {
        dialogs.AnswerForm("TFormL", [=](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            QStringList codigos;
            TQuery &q = *lista.QueryLoc;
            for (q.First(); !q.Eof(); q.Next())
                codigos << q.Fields(0).AsString();
            if (!codigosListados.isNull()) {
                EXPECT_EQ(codigos.join(u' '), codigosListados);
            }
            if (escolhido <= 0)
                return mrCancel;
            EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), escolhido));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
    }

    // An order of the company in `status` with an item of the product.
    static int Ordem(int procod, const char *status, double qtde = 10)
    {
        const int opcod = Inteiro(
            QStringLiteral("insert into op (opempparcod, opsta) values (:0, :1) returning opcod"),
            VarArrayOf({Empresa, QString::fromLatin1(status)}));
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, :1, "
                                  ":2)"),
                   VarArrayOf({opcod, procod, qtde}));
        return opcod;
    }
};

} // namespace producao_teste
