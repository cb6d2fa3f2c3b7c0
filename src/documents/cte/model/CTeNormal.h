#pragma once

// Groups of the normal and substitute CT-e and of the CT-e OS's service part (TCTe::infCTeNorm):
// cargo and insurance, the documents carried, earlier transport documents, the seven modals (all
// present at once; ide.modal says which one is written), dangerous goods, new vehicles, billing,
// substitution, the consolidated note, linked services, referenced documents and the GTV-e of a
// valuables transport. Also the cargo, billing and substitution classes the simplified CT-e's
// root holds directly. Conventions as in CTeClasses.h.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeGrupos.h"
#include "documents/core/nfe_model/FisNFeTipos.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace fiscte {

// ---- Cargo and insurance ----

class TInfQCollectionItem
{
public:
    TUnidMed cUnid{};
    QString tpMed;
    Currency qCarga; // four places are significant
};
using TInfQCollection = TFisListaComAdd<TInfQCollectionItem>;

class TInfCarga
{
public:
    Currency vCarga;
    QString proPred;
    QString xOutCat;
    TInfQCollection infQ;
    Currency vCargaAverb;
};

class TSegCollectionItem
{
public:
    TrespSeg respSeg{};
    QString xSeg;
    QString nApol;
    QString nAver;
    Currency vCarga;
};
using TSegCollection = TFisListaComAdd<TSegCollectionItem>;

// ---- Documents carried ----

// A seal: the one item class of every seal list (unit of transport, unit of cargo, road,
// container).
class TLacreCollectionItem
{
public:
    QString nLacre;
};
using TLacreCollection = TFisObjectList<TLacreCollectionItem>;

class TinfUnidCargaCollectionItem
{
public:
    TUnidCarga tpUnidCarga{};
    QString idUnidCarga;
    TLacreCollection lacUnidCarga;
    double qtdRat = 0;
};
using TinfUnidCargaCollection = TFisObjectList<TinfUnidCargaCollectionItem>;

class TinfUnidTranspCollectionItem
{
public:
    TUnidTransp tpUnidTransp{};
    QString idUnidTransp;
    TLacreCollection lacUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
    double qtdRat = 0;
};
using TinfUnidTranspCollection = TFisObjectList<TinfUnidTranspCollectionItem>;

class TInfNFCollectionItem
{
public:
    QString nRoma;
    QString nPed;
    TfiscteModeloNF mod{};
    QString serie;
    QString nDoc;
    QDateTime dEmi = DataHoraNaoInformada();
    Currency vBC;
    Currency vICMS;
    Currency vBCST;
    Currency vST;
    Currency vProd;
    Currency vNF;
    int nCFOP = 0;
    Currency nPeso;
    QString PIN;
    QDateTime dPrev = DataHoraNaoInformada();
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfNFCollection = TFisObjectList<TInfNFCollectionItem>;

// Also the NF-e of a simplified CT-e's item, where the key is written as chNFe.
class TInfNFeCollectionItem
{
public:
    QString chave;
    QString PIN;
    QDateTime dPrev = DataHoraNaoInformada();
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfNFeCollection = TFisListaComAdd<TInfNFeCollectionItem>;

class TInfOutrosCollectionItem
{
public:
    TtpDocOutros tpDoc{};
    QString descOutros;
    QString nDoc;
    QDateTime dEmi = DataHoraNaoInformada();
    Currency vDocFisc;
    QDateTime dPrev = DataHoraNaoInformada();
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfOutrosCollection = TFisObjectList<TInfOutrosCollectionItem>;

class TInfDCeCollectionItem
{
public:
    QString chave;
};
using TInfDCeCollection = TFisObjectList<TInfDCeCollectionItem>;

class TInfDoc
{
public:
    TInfNFCollection infNF;
    TInfNFeCollection infNFe;
    TInfOutrosCollection infOutros;
    TInfDCeCollection infDCe;
};

// ---- Earlier transport documents ----

class TIdDocAntPapCollectionItem
{
public:
    TtpDocAnterior tpDoc{};
    QString serie;
    QString subser;
    QString nDoc;
    QDateTime dEmi = DataHoraNaoInformada();
};
using TIdDocAntPapCollection = TFisObjectList<TIdDocAntPapCollectionItem>;

class TIdDocAntEleCollectionItem
{
public:
    QString chave; // layout 2.00
    QString chCTe; // layout 3.00 on
};
using TIdDocAntEleCollection = TFisObjectList<TIdDocAntEleCollectionItem>;

class TIdDocAntCollectionItem
{
public:
    TIdDocAntPapCollection idDocAntPap;
    TIdDocAntEleCollection idDocAntEle;
};
using TIdDocAntCollection = TFisObjectList<TIdDocAntCollectionItem>;

class TEmiDocAntCollectionItem
{
public:
    QString CNPJCPF;
    QString IE;
    QString UF;
    QString xNome;
    TIdDocAntCollection idDocAnt;
};
using TEmiDocAntCollection = TFisObjectList<TEmiDocAntCollectionItem>;

class TDocAnt
{
public:
    TEmiDocAntCollection emiDocAnt;
};

// ---- Road ----

class TEmiOCC
{
public:
    QString CNPJ;
    QString cInt;
    QString IE;
    QString UF;
    QString fone;
};

class TOccCollectionItem
{
public:
    QString serie;
    int nOcc = 0;
    QDateTime dEmi = DataHoraNaoInformada();
    TEmiOCC emiOcc;
};
using TOccCollection = TFisObjectList<TOccCollectionItem>;

class TValePedCollectionItem
{
public:
    QString CNPJForn;
    QString nCompra;
    QString CNPJPg;
    Currency vValePed;
};
using TValePedCollection = TFisObjectList<TValePedCollectionItem>;

class TProp
{
public:
    QString CNPJCPF;
    QString RNTRC;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp{};
};

class TVeicCollectionItem
{
public:
    QString cInt;
    QString RENAVAM;
    QString placa;
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    TtpPropVeiculo tpProp{};
    TtpVeic tpVeic{};
    TTipoRodado tpRod{};
    TTipoCarroceria tpCar{};
    QString UF;
    TProp prop;
};
using TVeicCollection = TFisObjectList<TVeicCollectionItem>;

class TMotoCollectionItem
{
public:
    QString xNome;
    QString CPF;
};
using TMotoCollection = TFisObjectList<TMotoCollectionItem>;

// From layout 3.00 on only RNTRC and occ are written; the rest is layout 2.00's.
class TRodo
{
public:
    QString RNTRC;
    QDateTime dPrev = DataHoraNaoInformada();
    Tlota lota{};
    QString CIOT;
    TOccCollection occ;
    TValePedCollection valePed;
    TVeicCollection veic;
    TLacreCollection lacRodo;
    TMotoCollection moto;
};

// ---- Road passenger service (CT-e OS) ----

class TPropOS
{
public:
    QString CNPJCPF;
    QString TAF;
    QString NroRegEstadual;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp{};
};

class TVeicOS
{
public:
    QString placa;
    QString RENAVAM;
    QString UF;
    TPropOS prop;
};

class TinfFretamento
{
public:
    TtpFretamento tpFretamento{};
    QDateTime dhViagem = DataHoraNaoInformada();
};

class TRodoOS
{
public:
    QString NroRegEstadual;
    QString TAF;
    TVeicOS veic;
    TinfFretamento infFretamento;
};

// ---- Air ----

class TTarifa
{
public:
    QString CL;
    QString cTar;
    Currency vTar;
};

class TpInfManuCollectionItem
{
public:
    TcInfManu cInfManu{};
};
using TpInfManuCollection = TFisObjectList<TpInfManuCollectionItem>;

class TNatCarga
{
public:
    QString xDime;
    TpInfManuCollection cInfManu;
    QString cIMP;
};

// Dangerous goods: the air modal's list and the normal document's list of layout 2.00.
class TPeriCollectionItem
{
public:
    QString nONU;
    QString xNomeAE;
    QString xClaRisco;
    QString grEmb;
    QString qTotProd;
    QString qVolTipo;
    QString pontoFulgor;
    QString qTotEmb;
    TuniAP uniAP{};
};
using TPeriCollection = TFisObjectList<TPeriCollectionItem>;

class TAereo
{
public:
    int nMinu = 0;
    QString nOCA;
    QDateTime dPrevAereo = DataHoraNaoInformada();
    QString xLAgEmi;
    QString IdT;
    TTarifa tarifa;
    TNatCarga natCarga;
    TPeriCollection peri;
};

// ---- Water ----

class TBalsaCollectionItem
{
public:
    QString xBalsa;
};
using TBalsaCollection = TFisObjectList<TBalsaCollectionItem>;

class TInfNFAquavCollectionItem
{
public:
    QString serie;
    QString nDoc;
    double unidRat = 0;
};
using TInfNFAquavCollection = TFisObjectList<TInfNFAquavCollectionItem>;

class TInfNFeAquavCollectionItem
{
public:
    QString chave;
    double unidRat = 0;
};
using TInfNFeAquavCollection = TFisObjectList<TInfNFeAquavCollectionItem>;

class TInfDocAquav
{
public:
    TInfNFAquavCollection infNF;
    TInfNFeAquavCollection infNFe;
};

class TdetContCollectionItem
{
public:
    QString nCont;
    TLacreCollection lacre;
    TInfDocAquav infDoc;
};
using TdetContCollection = TFisObjectList<TdetContCollectionItem>;

class TAquav
{
public:
    Currency vPrest;
    Currency vAFRMM;
    QString nBooking;
    QString nCtrl;
    QString xNavio;
    TBalsaCollection balsa;
    QString nViag;
    Tdirec direc{};
    QString prtEmb;
    QString prtTrans;
    QString prtDest;
    TTipoNavegacao tpNav{};
    QString irin;
    TdetContCollection detCont;
};

// ---- Rail ----

class TTrafMut
{
public:
    TFerrovia respFat{};
    TFerrovia ferrEmi{};
    Currency vFrete;
    QString chCTeFerroOrigem;
};

class TEnderFerro
{
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
};

class TFerroEnvCollectionItem
{
public:
    QString xNome;
    QString IE;
    QString CNPJ;
    QString cInt;
    TEnderFerro enderFerro;
};
using TFerroEnvCollection = TFisObjectList<TFerroEnvCollectionItem>;

// Wagon details: the layout has the group, but no item class exists to fill it, so the list
// offers only reading and is always empty.
class TDetVagCollectionItem
{
};
class TDetVagCollection
{
public:
    int Count() const { return lista.Count(); }
    TDetVagCollectionItem *GetItem(int indice) const { return lista.GetItem(indice); }

private:
    TFisObjectList<TDetVagCollectionItem> lista;
};

class TFerrov
{
public:
    TtpTraf tpTraf{};
    TTrafMut trafMut;
    QString fluxo;
    QString idTrem;
    Currency vFrete;
    TFerroEnvCollection ferroEnv;
    TDetVagCollection detVag;
};

// ---- Pipeline and multimodal ----

class TDuto
{
public:
    double vTar = 0; // six places are written: a fixed-point value would keep only four
    QDateTime dIni = DataHoraNaoInformada();
    QDateTime dFim = DataHoraNaoInformada();
    TclassDuto classDuto{};
    TtpContratacao tpContratacao{};
    QString codPontoEntrada;
    QString codPontoSaida;
    QString nContrato;
};

// The insurance part is written only when xSeg is set.
class TMultimodal
{
public:
    QString COTM;
    TindNegociavel indNegociavel{};
    QString xSeg;
    QString CNPJ; // insurer
    QString nApol;
    QString nAver;
};

// ---- Other groups ----

class TVeicNovosCollectionItem
{
public:
    QString chassi;
    QString cCor;
    QString xCor;
    QString cMod;
    Currency vUnit;
    Currency vFrete;
};
using TVeicNovosCollection = TFisObjectList<TVeicNovosCollectionItem>;

// The invoice and its instalments are the NF-e's (FisDFeGrupos.h).
using ::TDupCollectionItem;
using ::TFat;
using TDupCollection = TFisObjectList<TDupCollectionItem>;

class TCobr
{
public:
    TFat fat;
    TDupCollection dup;
};

class TRefNF
{
public:
    QString CNPJCPF;
    QString mod;
    int serie = 0;
    int subserie = 0;
    int nro = 0;
    Currency valor;
    QDateTime dEmi = DataHoraNaoInformada();
};

class TTomaICMS
{
public:
    QString refNFe;
    TRefNF refNF;
    QString refCte;
};

class TTomaNaoICMS
{
public:
    QString refCteAnu;
};

class TInfCteSub
{
public:
    QString chCte;
    QString refCteAnu;
    TTomaICMS tomaICMS;
    TTomaNaoICMS tomaNaoICMS;
    TIndicador indAlteraToma = TIndicador::indNao; // written only when indSim
};

class TInfGlobalizado
{
public:
    QString xObs;
};

class TInfCTeMultimodalCollectionItem
{
public:
    QString chCTeMultimodal;
};
using TInfCTeMultimodalCollection = TFisObjectList<TInfCTeMultimodalCollectionItem>;

class TInfServVinc
{
public:
    TInfCTeMultimodalCollection infCTeMultimodal;
};

// The CT-e OS's service; qCarga is written with four places inside infQ when above zero.
class TInfServico
{
public:
    QString xDescServ;
    Currency qCarga;
};

// A document referenced by a CT-e OS; a set chBPe replaces the other fields in the XML.
class TinfDocRefCollectionItem
{
public:
    QString nDoc;
    QString serie;
    QString subserie;
    QDateTime dEmi = DataHoraNaoInformada();
    Currency vDoc;
    QString chBPe;
};
using TinfDocRefCollection = TFisObjectList<TinfDocRefCollectionItem>;

class TinfGTVeCompCollectionItem
{
public:
    TtpCompGTVe tpComp{};
    Currency vComp;
    QString xComp;
};
using TinfGTVeCompCollection = TFisObjectList<TinfGTVeCompCollectionItem>;

class TinfGTVeCollectionItem
{
public:
    QString chCTe;
    TinfGTVeCompCollection Comp;
};
using TinfGTVeCollection = TFisObjectList<TinfGTVeCollectionItem>;

class TInfCTeNorm
{
public:
    TInfCarga infCarga;
    TInfDoc infDoc;
    TDocAnt docAnt;
    TSegCollection seg;
    TRodo rodo;
    TRodoOS rodoOS;
    TAereo aereo;
    TAquav aquav;
    TFerrov ferrov;
    TDuto duto;
    TMultimodal multimodal;
    TPeriCollection peri; // layout 2.00
    TVeicNovosCollection veicNovos;
    TCobr cobr;
    TInfCteSub infCteSub;
    TInfGlobalizado infGlobalizado;
    TInfServVinc infServVinc;
    TInfServico infServico;
    TinfDocRefCollection infDocRef;
    QString refCTeCanc;
    TinfGTVeCollection infGTVe;
};

} // namespace fiscte
