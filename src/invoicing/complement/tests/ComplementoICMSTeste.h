#pragma once

// The complement tests' fixture: the company of the invoicing tests with the complement's
// operations, three products and a base invoice of three items.
#include "../../tests/FaturamentoTestSupport.h"
#include "invoicing/complement/ComplementoICMS.h"
#include "platform/rtl/Exceptions.h"

#include <functional>

namespace complemento_teste {

using namespace faturamento_teste;

constexpr int ComplSaidaOp = 7151;   // type IC, exit, own issue
constexpr int ComplEntradaOp = 7152; // type IC, entry, issued by the supplier
constexpr int Compra = 7153;         // entry, type CO, status G, issued by the supplier
constexpr int Ajuste = 7154;         // exit, type AJ
constexpr int OutraEmpresa = 7005;
constexpr int ProdA = 7511, ProdB = 7512, ProdC = 7513;
constexpr int BarreiraComplICMS = 75150;
constexpr int UsuarioInexistente = 999999;

class ComplementoICMSTest : public FaturamentoTest
{
protected:
    void SetUp() override
    {
        FaturamentoTest::SetUp();
        Operacao(ComplSaidaOp, "S", "GC", "opnftopnfcod = 'IC', opnftipoemissaonf = 'P'");
        Operacao(ComplEntradaOp, "E", "G", "opnftopnfcod = 'IC', opnftipoemissaonf = 'T'");
        Operacao(Compra, "E", "G", "opnftopnfcod = 'CO', opnftipoemissaonf = 'T'");
        Operacao(Ajuste, "S", "GC", "opnftopnfcod = 'AJ'");
        Sequencia(ComplSaidaOp, 100);
        for (int p : {ProdA, ProdB, ProdC})
            emb.push_back(Produto(p, {1}).front());
        base = Nota(55);
        ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'P' where nfcod = :0"), base);
        int seq = 0;
        for (int p : {ProdA, ProdB, ProdC}) {
            Item(base, seq + 1, p, emb[seq], 1, 10);
            ++seq;
        }
        ExecutaSQL(QStringLiteral("update nfi set nfialiqicms = 18, nfialiqicmsst = 12, "
                                  "nficstcod = '00', nficfopcod = 5102 where nfinfcod = :0"),
                   base);
    }

    TDadosComplICMS Dados(int operacao = ComplSaidaOp) const
    {
        TDadosComplICMS d;
        d.Direcao = operacao == ComplSaidaOp ? ComplSaida : ComplEntrada;
        d.Empresa = Empresa;
        d.Usuario = Usuario;
        d.Operacao = operacao;
        d.Parceiro = Cliente;
        d.NotaBase = base;
        d.Observacao = QStringLiteral("OBS");
        return d;
    }

    // The base items with the ICMS base and rate of the items at `posicoes` typed.
    std::vector<TItemComplICMS> Editados(std::initializer_list<int> posicoes, double baseIcms,
                                         double aliqSt = 0, double baseSt = 0)
    {
        auto itens = CarregaItensNotaBase(base);
        const auto copia = itens;
        for (int p : posicoes) {
            DigitaValorComplICMS(itens[p], QStringLiteral("nfibcicms"), baseIcms, copia[p]);
            DigitaValorComplICMS(itens[p], QStringLiteral("nfialiqicms"), 17.0, copia[p]);
            if (baseSt > 0) {
                DigitaValorComplICMS(itens[p], QStringLiteral("nfibcicmsst"), baseSt, copia[p]);
                DigitaValorComplICMS(itens[p], QStringLiteral("nfialiqicmsst"), aliqSt, copia[p]);
            }
        }
        return itens;
    }

    std::vector<int> emb;
    int base = 0;
};

} // namespace complemento_teste
