/*
 * Defines the fields of the counter product search and gives access to one shared instance of its
 * module, created on first request if start-up has not done so. The query gets no statement here.
 */
#include "sales/DMPVBalcaoBuscaPro.h"

#include <QCoreApplication>

QPointer<TDMPVBalcaoBuscaPro> DMPVBalcaoBuscaPro;

// The final false is the `edicao` argument: the three money fields get their format for display
// but not for editing, unlike in TDMPVBuscaPro, which passes true.
TDMPVBalcaoBuscaPro::TDMPVBalcaoBuscaPro(QObject *parent)
    : TDMBuscaProdutoPV(parent, QStringLiteral("DMPVBalcaoBuscaPro"),
                        {{"procod", ftInteger, 0, "Código"},
                         {"proref", ftString, 60, "Referência"},
                         {"prodes", ftString, 100, "Produto"},
                         {"uvedes", ftString, 60, "Embalagem"},
                         {"uveun", ftString, 10, "Un"},
                         {"uvecod", ftInteger, 0, "Embalagem"},
                         {"uvecodbar", ftString, 30, "Cod. Barras"},
                         {"proembmaster", ftInteger, 0, "Master"},
                         {"estdisp", ftFloat, 0, "Estoq.Lj 1"},
                         {"estqtdecont", ftFloat, 0, "Estoq.Lj 2"},
                         {"vlven", ftFloat, 0, "Pr.Venda"},
                         {"vlvenunit", ftFloat, 0, "Pr.Unit"},
                         {"percdesc", ftFloat, 0, "%Flex"},
                         {"promocao", ftInteger, 0, "Promoção"},
                         {"campanha", ftInteger, 0, "Campanha"},
                         {"brinde", ftInteger, 0, "Brinde"},
                         {"proarqfoto", ftString, 120, "Foto"}},
                        {"vlven", "vlvenunit", "percdesc"}, false)
{
    // The latest instance built becomes the shared one, whoever created it.
    DMPVBalcaoBuscaPro = this;
}

TDMPVBalcaoBuscaPro::~TDMPVBalcaoBuscaPro() = default;

TDMPVBalcaoBuscaPro &DMPVBalcaoBuscaProCompartilhado()
{
    // The result of new is not kept because the constructor itself sets DMPVBalcaoBuscaPro. The
    // QPointer turns null when the module is destroyed, so a later call builds another.
    if (!DMPVBalcaoBuscaPro)
        new TDMPVBalcaoBuscaPro(QCoreApplication::instance());
    return *DMPVBalcaoBuscaPro;
}
