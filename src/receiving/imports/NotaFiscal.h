#pragma once

// The cost model of one import declaration (DI): the additions and their goods read from the DI
// XML file, the broker's notes of its complementary text, and the calculation that turns them
// into per-product taxes and unit costs for the import invoice. No database, no screen.
// Numbers are doubles, money in reais, rates in percent (16.00 is 16 %).
//
// The classes live in importacao: the NF-e model has tax groups named TICMS and TIPI too.

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

class QObject;

namespace importacao {

// Exchange of an addition's sale condition.
class TCotacao
{
public:
    double ValorMoeda = 0;
    double ValorReais = 0;
    // ValorReais / ValorMoeda at 4 decimals; 0 when ValorMoeda is not positive.
    double Taxa() const;
};

class TPisCofins
{
public:
    double Base = 0;
    double AliquotaPis = 0;
    double ValorPis = 0;
    double AliquotaCofins = 0;
    double ValorCofins = 0;
};

// A tax at a rate; the IPI keeps no base, the others do.
class TImposto
{
public:
    double Aliquota = 0;
    double Valor = 0;
};

class TIPI : public TImposto
{
};

class TImpostoComBase : public TImposto
{
public:
    double Base = 0;
};

class TImpostoImportacao : public TImpostoComBase
{
};

class TICMS : public TImpostoComBase
{
};

// One goods line ("mercadoria") of an addition.
class TProduto
{
public:
    QString Descricao;
    int NumeroItem = 0;
    double Quantidade = 0;
    QString Unidade;
    double ValorUnitario = 0; // in the sale currency
    // Results of TAdicao::CalculaImpostos.
    double CustoUnitario = 0;
    double ValorSiscomex = 0;
    double OutrasDespesas = 0;

    TPisCofins PisCofins;
    TImpostoImportacao ImpostoImportacao;
    TIPI IPI;
    TICMS ICMS;
    TCotacao Cotacao;

    // The rate of Cotacao times ValorUnitario, at 10 decimals.
    double ValorUnitarioReais() const;
};

// Typed owning list: Add appends a new item and returns it, Items is 0-based.
template <class T> class TColecao
{
public:
    T *Add()
    {
        itens_.push_back(std::make_unique<T>());
        return itens_.back().get();
    }
    T *Items(int indice) const { return itens_.at(static_cast<size_t>(indice)).get(); }
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<std::unique_ptr<T>> itens_;
};

using TProdutos = TColecao<TProduto>;

// One addition ("adicao") of the declaration.
class TAdicao
{
public:
    QString NumeroDI;
    QString NumeroAdicao;
    double ValorMercadorias = 0;
    double BasePisCofins = 0;
    double AliquotaPis = 0;
    double ValorPisRecolher = 0;
    double AliquotaCofins = 0;
    double ValorCofinsRecolher = 0;
    double BaseII = 0;
    double AliquotaII = 0;
    double ValorIIRecolher = 0;
    double AliquotaIPI = 0;
    double ValorIPIRecolher = 0;
    double BaseICMS = 0;
    double AliquotaICMS = 0;
    double ValorICMS = 0;
    double DespesasAduaneiras = 0;
    double TaxaSiscomex = 0;
    double ValorCusto = 0;
    TProdutos Produtos;

    // Every product's taxes, Siscomex share and unit cost, and ValorCusto. valorMercadorias is
    // the whole declaration's goods value (the ICMS base given by the broker is spread by it).
    void CalculaImpostos(double valorMercadorias);
};

using TAdicoes = TColecao<TAdicao>;

// One declaration, loaded once from its file.
class TNotaFiscal
{
public:
    explicit TNotaFiscal(QObject *dono = nullptr);

    QObject *Dono() const { return dono_; }

    TAdicoes Adicoes;
    double PesoLiquido = 0;
    double PesoBruto = 0;
    double ValorIPI = 0;
    double ValorICMS = 0;
    double ValorPisCofins = 0;
    double BaseICMS = 0;         // over the additions the broker's notes calculated
    double ValorProdutos = 0;    // their ValorCusto
    double ValorMercadorias = 0; // every product of every addition, in reais
    QDate DataRegistro;

    // Reads the DI XML file and calculates the additions its complementary text names. Raises
    // Exception (or the XML parse's EXmlError) with a Portuguese text; the caller discards the
    // model after a failure.
    void CarregaArquivo(const QString &arquivo);

    // The broker whose notes give customs value and Siscomex fee per "ADIÇÃO:" block; any other
    // broker's notes give the ICMS per "ADICAO" block.
    static const QString CorretoraDemonstrativo;

private:
    void LeInformacaoComplementar(const QString &texto);
    void CalculaAdicao(TAdicao &adicao);

    QObject *dono_;
};

} // namespace importacao
