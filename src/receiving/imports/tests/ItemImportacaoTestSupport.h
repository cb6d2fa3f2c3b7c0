#pragma once

// The import fixture with what the item editors search and propose: the products with a brand,
// references and bar codes, a third packaging pair of Produto3, the supplier's products (fpe),
// the company's PIS/COFINS regime, an import operation that fixes PIS/COFINS, and last entries
// saved through the service.
#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "core/tests/FormsTestSupport.h"
#include "receiving/imports/ItemImportacao.h"

#include <map>

namespace importacao_teste {

constexpr int OpPisCofins = 7180, EmbalagemCaixa6 = 71131, EmbalagemFardo = 71132;

class ItemImportacaoTest : public ImportacaoTest
{
public:
    static void SetUpTestSuite()
    {
        ImportacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into marcas (marcascod, marcasdes) values (7101, 'MARCA IMPORTADA') on "
              "conflict do nothing",
              "update pro set promarcascod = 7101, proref = 'REF-' || procod where procod "
              "between 7111 and 7114",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvecodbar, uvedispven, uvedispentr) values (71131, 7113, 'A', 'CAIXA 6', 'CX', 6, "
              "'7891000071131', 'S', 'S'), (71132, 7113, 'A', 'FARDO 24', 'FD', 24, "
              "'7891000071132', 'S', 'S') on conflict do nothing",
              "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpemult) values (5001, "
              "7101, 7111, 12), (5001, 7101, 7112, 1), (5001, 7101, 7113, 6), (5001, 7101, 7114, "
              "1) on conflict do nothing",
              "insert into regtrib (regtribcod, regtribdes) values (7190, 'LUCRO REAL IMP') on "
              "conflict do nothing",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_cstcompra, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values "
              "('01', 7190, '50', 1.65, 7.6), ('50', 7190, null, 1.65, 7.6) on conflict do "
              "nothing",
              "update emp set empregtribcod = 7190, empaprovcredpiscofins = 'S' where empparcod "
              "= 5001",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr, opnfcv, opnfcped, opnfbloqest, opnfesp, opnftipoemissaonf, "
              "opnfpiscofins, opnfpis_cst, opnfpis, opnfcofins) values (7180, 'IMPORTACAO PIS', "
              "'E', 'IM', 'G', 'A', 'N', 'S', 'N', 'S', 'NF', 'P', 'S', '70', 0.65, 3) on "
              "conflict do nothing",
              "insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (3102, 'COMPRA DO "
              "EXTERIOR', 'E', 'F') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ImportacaoTest::SetUp();
        // Produto1..3 carry the regime's code; SemEstoque has no stock row, so no rule.
        ExecutaSQL(QStringLiteral("update est set estcstpiscofinscod = '01', estaprovcredicms = "
                                  "'S', estaprovcredipi = 'N' where estempparcod = 5001 and "
                                  "estprocod between 7111 and 7113"));
        importacao::UltimaDeclaracao = {};
    }

    // A saved entry of `produto` (one package worth `valor`) under OpG, its item's columns then
    // set to `colunas`: the last entry the editors propose from.
    void UltimaEntrada(int produto, double valor, const std::map<QString, Variant> &colunas)
    {
        NovaNota(OpG);
        NovoItem(produto, 1, valor);
        NovaParcela(valor, 30);
        Grava();
        const int nfcod = Nf("nfcod").AsInteger();
        for (const auto &[coluna, v] : colunas)
            ExecutaSQL(QStringLiteral("update nfi set %1 = :0 where nfinfcod = :1").arg(coluna),
                       VarArrayOf({v, nfcod}));
    }
};

} // namespace importacao_teste
