#pragma once

// The rows a sales test starts from: two companies (the first in São Paulo under the normal tax
// regime), a seller with a discount category, a client with its price book, locality, plan and
// collection type, two principal payment plans (price columns 1 and 3), a sale operation, a tax
// group with substitution tax on the NCM of the first product, and three products with
// packagings, stock and prices, and a quantity discount of the first product. Every code is fixed
// (below), so tests name them; tests add their own rows on top. Written through bound parameters on
// the given connection.
#include <QString>

#include <vector>

class TDatabase;
class Variant;

struct TEmbalagemFixture
{
    int Codigo = 0;
    QString Descricao;
    double Multiplicador = 1;
    double PercDiferenca = 0; // uvepercdifpreco
    QString CodigoBarras;
    bool Vende = true; // uvedispven 'S'
};

struct TProdutoFixture
{
    int Codigo = 0;
    QString Descricao;
    QString Referencia;
    QString NCM;
    double Preco = 0; // precovlvendaatual in the fixture's book
    double PercDesconto = 0;
    double PercAumento = 0;
    double Estoque = 0;
    double AliqIPI = 0;
    std::vector<TEmbalagemFixture> Embalagens;
};

class TFixtureVendas
{
public:
    static constexpr int Empresa = 1;
    static constexpr int Empresa2 = 2;
    static constexpr int Vendedor = 10;
    static constexpr int CategoriaVendedor = 1; // cr, crdesc 4 %
    static constexpr int Cliente = 20;
    static constexpr int Livro = 1; // book of company 1, state SP
    static constexpr int Localidade = 1;
    static constexpr int PlanoColuna1 = 1; // "A VISTA", factor 1
    static constexpr int PlanoColuna3 = 2; // "30 DIAS", column 3, factor 1.035
    static constexpr int TipoCobranca = 1;
    static constexpr int Operacao = 1; // sale, status "G"
    static constexpr int RegimeTributario = 1;
    static constexpr int GrupoST = 1; // ICMS 18 %, ST IVA 40 % at 18 %
    static constexpr int Marca = 1;
    static constexpr int DescontoQuantidade = 1; // product 100, packaging 1001: 10 to 20 at 5 %
    static constexpr int MunicipioSP = 3550308;
    static constexpr int MunicipioRJ = 3304557;

    // Products of Monta(): 100 with ST (NCM rule) and three packagings (1, 6 with −2 %, 12 with
    // −5 %), 101 without a tax group and two packagings (the second not sold), 102 with 10 % IPI.
    static constexpr int ProdutoST = 100;
    static constexpr int ProdutoSemGrupo = 101;
    static constexpr int ProdutoIPI = 102;

    explicit TFixtureVendas(TDatabase &db);

    // Writes every row above (the session company is set to Empresa on this connection).
    void Monta();

    // One product with its packagings, stock row in Empresa and price in Livro.
    void Produto(const TProdutoFixture &produto);

    static std::vector<TProdutoFixture> ProdutosPadrao();

    int Executa(const QString &sql, const Variant &valores);
    int Executa(const QString &sql);

private:
    TDatabase &db_;
};
