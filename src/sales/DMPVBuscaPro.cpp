/*
 * Builds the data modules that back the product searches of the order screens. A common base
 * constructor turns a table of field descriptions into a query and its data source, and each
 * derived module passes its own table. A derived constructor also records itself in a global
 * pointer, which the shared accessor reads and start-up fills through the registered factories.
 */
#include "sales/DMPVBuscaPro.h"
#include "sales/DMPVBalcaoBuscaPro.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/FormPedidoVenda.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

TDMBuscaProdutoPV::TDMBuscaProdutoPV(QObject *parent, const QString &nome,
                                     std::initializer_list<TCampo> campos,
                                     std::initializer_list<const char *> dinheiro, bool edicao)
    : QObject(parent)
{
    setObjectName(nome);
    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    // Names are plain ASCII, but labels such as "Código" carry accents and so are decoded as
    // UTF-8. A null label leaves the field without a display label of its own.
    for (const TCampo &c : campos) {
        TField &campo = QueryPro->AddField(QString::fromLatin1(c.Nome), c.Tipo, c.Tamanho);
        if (c.Rotulo)
            campo.SetDisplayLabel(QString::fromUtf8(c.Rotulo));
    }
    // Comes after the loop because the money fields are given by name and must already exist in
    // QueryPro.
    TFormPedidoVenda::FormataDinheiro(*QueryPro, dinheiro, edicao);
    DsPro = new TDataSource(this);
    DsPro->setObjectName(QStringLiteral("DsPro"));
    DsPro->SetDataSet(QueryPro);
}

TDMBuscaProdutoPV::~TDMBuscaProdutoPV() = default;

QPointer<TDMPVBuscaPro> DMPVBuscaPro;

// Fields such as uvecod and promocao have a null label here, while the counter search labels them.
TDMPVBuscaPro::TDMPVBuscaPro(QObject *parent)
    : TDMBuscaProdutoPV(parent, QStringLiteral("DMPVBuscaPro"),
                        {{"procod", ftInteger, 0, "Código"},
                         {"prodes", ftString, 100, "Produto"},
                         {"uvedes", ftString, 60, "Embalagem"},
                         {"uvecod", ftInteger, 0, nullptr},
                         {"uveun", ftString, 10, nullptr},
                         {"proembmaster", ftInteger, 0, "Master"},
                         {"estdisp", ftFloat, 0, "Estoque Loja 1"},
                         {"estqtdecont", ftFloat, 0, "Estoque Loja 2"},
                         {"vlven", ftFloat, 0, "Pr.Venda"},
                         {"vlvenunit", ftFloat, 0, "Pr.Unit"},
                         {"percdesc", ftFloat, 0, "%Flex"},
                         {"promocao", ftInteger, 0, nullptr},
                         {"campanha", ftInteger, 0, nullptr},
                         {"brinde", ftInteger, 0, nullptr},
                         {"proref", ftString, 60, "Referência"},
                         {"uvecodbar", ftString, 30, "Cod Bar"}},
                        {"vlven", "vlvenunit", "percdesc"}, true)
{
    DMPVBuscaPro = this;
}

TDMPVBuscaPro::~TDMPVBuscaPro() = default;

TDMPVBuscaPro &DMPVBuscaProCompartilhado()
{
    // The constructor stores the new object in DMPVBuscaPro, so the pointer is set again by the
    // time it is dereferenced below.
    if (!DMPVBuscaPro)
        new TDMPVBuscaPro(QCoreApplication::instance());
    return *DMPVBuscaPro;
}

// Registration only hands over the factories. When one runs, `dono` becomes the module's parent
// and the constructor fills the global pointer, so the shared accessors then return that instance
// instead of creating a second one.
void RegistrarDataModulesVendas()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMPVBuscaPro"),
                               [](QObject *dono) -> QObject * { return new TDMPVBuscaPro(dono); });
    RegistrarDataModuleInicial(
        QStringLiteral("TDMPVBalcaoBuscaPro"),
        [](QObject *dono) -> QObject * { return new TDMPVBalcaoBuscaPro(dono); });
}
