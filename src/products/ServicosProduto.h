#pragma once

class TDMProduto;

// The operations of the retail product screens on their own TDMProduto: search, insert, alter,
// save in one transaction, replication of a new product to the other companies of the group,
// duplication. The data module belongs to the screen; the services only use it.

class TServicoProdutoBase
{
public:
    explicit TServicoProdutoBase(TDMProduto *dm) : DMProduto(dm) {}

    // New packagings (uvecod below 1) take codes from "uve_uvecod_seq" and the product code;
    // then the packaging updates are applied (inside the caller's transaction).
    void GerarCodigosEmbalagem();
    // With the company's confgerarcodbarauto "S": every packaging without barcode, of every
    // product, gets an EAN-13 from f_gerar_codbar (product and packaging codes up to 99999).
    void GerarCodigosBarras();

protected:
    TDMProduto *DMProduto;
};

class TServicoCRUDProduto : public TServicoProdutoBase
{
public:
    using TServicoProdutoBase::TServicoProdutoBase;

    // The search dialog over the products of the current company; a chosen product shows its
    // principal packaging and supplier. True when one was chosen.
    bool Buscar();
    void Incluir();
    void Alterar();
    // Checks, posts and writes the product with every detail, the new packagings' codes and
    // barcodes and the replication to the other companies, in one transaction. On failure
    // everything is rolled back and the cached rows stay pending.
    void Gravar();
};

class TServicoCRUDProdutoUVE : public TServicoProdutoBase
{
public:
    using TServicoProdutoBase::TServicoProdutoBase;
    bool Buscar();
    void Alterar();
    void Gravar();
};

class TServicoCRUDProdutoFPE : public TServicoProdutoBase
{
public:
    using TServicoProdutoBase::TServicoProdutoBase;
    bool Buscar();
    void Alterar();
    void Gravar();
};

// A product saved in one company gets, in every other company of the group where it has no
// row yet, its stock row (classification, flags and address; zero quantities) and its
// supplier rows.
class TServicoProdutoEmpresa
{
public:
    TServicoProdutoEmpresa(TDMProduto *dm, int empresa) : dm_(dm), empresa_(empresa) {}
    void ReplicarParaEmpresas();
    void ReplicarEstoque(int empresa);
    void ReplicarFornecedores(int empresa);

private:
    TDMProduto *dm_;
    int empresa_;
};

// Completes a copy of a product being inserted: its suppliers and stock row in the current
// company, from the source product (quantities zeroed). Packagings and barcodes are not
// copied; nothing is written until the user saves.
class TServicoDuplicarProduto
{
public:
    explicit TServicoDuplicarProduto(TDMProduto *dm);
    void Duplicar();

private:
    TDMProduto *dm_;
    int codigoOrigem_;
    int familiaOrigem_;
};
