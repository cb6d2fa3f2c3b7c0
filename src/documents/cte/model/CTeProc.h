#pragma once

// TProcCTe: the authorisation protocol of a CT-e (TCTe::procCTe) and, standing alone, the
// builder of the processed document: the signed document followed by its protCTe inside the
// wrapper of its model (cteProc, cteOSProc, cteSimpProc or GTVeProc).

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisGerador.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

namespace fiscte {

class TProcCTe
{
public:
    TGerador Gerador; // receives the processed document (ArquivoFormatoXML) and the alerts
    QString PathCTe;
    QString PathRetConsReciCTe;
    QString PathRetConsSitCTe;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString chCTe;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Id;     // Id attribute of infProt; empty: none
    QString Versao; // versao of protCTe and of the wrapper ("4.00")
    int cMsg = 0;
    QString xMsg;
    QString XMLCTe;  // the signed document (in file mode, the whole file)
    QString XMLProt; // the protCTe element

    // With both texts empty, assembles them from the files (or from the protocol fields);
    // then writes the processed document to Gerador.ArquivoFormatoXML. True only when it was
    // written; otherwise the reasons are in Gerador.ListaDeAlertas and the output is unchanged.
    // Never raises for a missing file or value.
    bool GerarCTeProc();

private:
    QString ProtocoloDosCampos() const;
    QString ProtocoloDaRespostaRecibo();
    QString ProtocoloDaRespostaSituacao();
};

} // namespace fiscte
