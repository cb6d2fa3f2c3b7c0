#pragma once

// TCTe: one transport document of the CT-e family (CT-e 57, CT-e OS 67, GTV-e 64, simplified
// CT-e 57 with tpCTe 5 or 6) in memory, a plain tree named after the layout's elements. It holds
// data only and enforces no rule: presence, size and format belong to the writer. Every group is
// a member of its owner (made with it, freed with it, never missing, never replaced); lists own
// their items. The classes live in namespace fiscte: many share their names with the NF-e's.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/nfe_model/FisNFeTipos.h"
#include "documents/cte/fiscteConversaoCTe.h"
#include "documents/cte/model/CTeImpostos.h"
#include "documents/cte/model/CTeNormal.h"
#include "documents/cte/model/CTeProc.h"

#include <QDateTime>
#include <QString>

namespace fiscte {

class TInfCTe
{
public:
    QString Id;        // "CTe" followed by the 44-digit access key; set by the writer
    double versao = 0; // layout version (2.00, 3.00, 4.00)
};

// Party address.
class TEndereco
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
    int cPais = 0; // 0 is Brazil: the writer stores 1058
    QString xPais;
};

// Issuer address, also the GTV-e's origem and destino.
class TEnderEmit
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
    QString fone;
};

class TToma03
{
public:
    Ttoma toma{};
};

// Taker who is none of the parties (toma4, or tomaTerceiro of the GTV-e).
class TToma4
{
public:
    Ttoma toma{};
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderToma;
    QString email;
};

class TinfPercursoCollectionItem
{
public:
    QString UFPer;
};
using TinfPercursoCollection = TFisObjectList<TinfPercursoCollectionItem>;

class TrefDFeCollectionItem
{
public:
    QString refDFeAnt; // 44-digit key
};
using TrefDFeCollection = TFisObjectList<TrefDFeCollectionItem>;

// Government purchase (gCompraGov); written only while pRedutor is above zero.
class TgCompraGovReduzido
{
public:
    TtpEnteGov tpEnteGov{};
    double pRedutor = 0;
    TtpOperGov tpOperGov{};
    TrefDFeCollection refDFe;
};

class TIde
{
public:
    int cUF = 0;
    int cCT = 0; // overwritten by the writer from the key it builds
    int CFOP = 0;
    QString natOp;
    TforPag forPag{};
    int mod = 0; // 57, 64 or 67
    int serie = 0;
    int nCT = 0;
    QDateTime dhEmi = DataHoraNaoInformada();
    TFisTipoImpressao tpImp{};
    TFisTipoEmissao tpEmis{};
    int cDV = 0; // overwritten by the writer
    TFisTipoAmbiente tpAmb{};
    TtpCTe tpCTe{};
    TFisProcessoEmissao procEmi{};
    QString verProc;
    TIndicador indGlobalizado = TIndicador::indNao;
    QString refCTE;
    int cMunEnv = 0;
    QString xMunEnv;
    QString UFEnv;
    TModal modal{};
    TtpServ tpServ{};
    int cMunIni = 0;
    QString xMunIni;
    QString UFIni;
    int cMunFim = 0;
    QString xMunFim;
    QString UFFim;
    Tretira retira{};
    QString xDetRetira;
    TindIEDest indIEToma{};
    QDateTime dhSaidaOrig = DataHoraNaoInformada();
    QDateTime dhChegadaDest = DataHoraNaoInformada();
    TToma03 toma03;
    TToma4 toma4;
    TinfPercursoCollection infPercurso;
    QDateTime dhCont = DataHoraNaoInformada();
    QString xJust;
    TgCompraGovReduzido gCompraGov;
};

class TObsContCollectionItem
{
public:
    QString xCampo; // written as an attribute
    QString xTexto;
};
using TObsContCollection = TFisObjectList<TObsContCollectionItem>;

class TPassCollectionItem
{
public:
    QString xPass;
};
using TPassCollection = TFisObjectList<TPassCollectionItem>;

class TFluxo
{
public:
    QString xOrig;
    TPassCollection pass;
    QString xDest;
    QString xRota;
};

class TSemData
{
public:
    TtpPer tpPer{};
};
class TComData
{
public:
    TtpPer tpPer{};
    QDateTime dProg = DataHoraNaoInformada();
};
class TNoPeriodo
{
public:
    TtpPer tpPer{};
    QDateTime dIni = DataHoraNaoInformada();
    QDateTime dFim = DataHoraNaoInformada();
};
class TSemHora
{
public:
    TtpHor tpHor{};
};
class TComHora
{
public:
    TtpHor tpHor{};
    QDateTime hProg = DataHoraNaoInformada();
};
class TNoInter
{
public:
    TtpHor tpHor{};
    QDateTime hIni = DataHoraNaoInformada();
    QDateTime hFim = DataHoraNaoInformada();
};

enum class TGrupoDataEntrega : std::uint8_t { Nenhum, semData, comData, noPeriodo };
enum class TGrupoHoraEntrega : std::uint8_t { Nenhum, semHora, comHora, noInter };

// Programmed delivery: the six groups are always present; TipoData and TipoHora choose the date
// group and the time group written (the selectors themselves are never written; the tpPer/tpHor
// written is the chosen group's).
class TEntrega
{
public:
    TtpPer TipoData{};
    TtpHor TipoHora{};
    TSemData semData;
    TComData comData;
    TNoPeriodo noPeriodo;
    TSemHora semHora;
    TComHora comHora;
    TNoInter noInter;

    // dpSemData: semData; on, until or from a date: comData; dpNoPeriodo: noPeriodo; else none.
    TGrupoDataEntrega GrupoData() const;
    // The same for the time groups.
    TGrupoHoraEntrega GrupoHora() const;
};

// The complement group (compl), held in TCTe::Compl.
class TCompl
{
public:
    QString xCaracAd;
    QString xCaracSer;
    QString xEmi;
    TFluxo fluxo;
    TEntrega Entrega;
    QString origCalc;
    QString destCalc;
    QString xObs;
    TObsContCollection ObsCont;
    TObsContCollection ObsFisco; // same item class as ObsCont
};

class TEmit
{
public:
    QString CNPJCPF;
    QString IE;
    QString IEST;
    QString xNome;
    QString xFant;
    TEnderEmit enderEmit;
    TCRTCTe CRT{};
    QString ISUFEmit;
};

// Taker of the CT-e OS and of the simplified CT-e.
class TToma
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderToma;
    QString email;
    Ttoma toma{};
    TindIEDest indIEToma{};
};

// Collection point of the sender and delivery point of the consignee: no layout field maps to
// them.
class TLocColeta
{
};
class TLocEnt
{
};

class TRem
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderReme;
    QString email;
    TLocColeta locColeta;
};

class TExped
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    TEndereco enderExped;
    QString email;
};

class TReceb
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    TEndereco enderReceb;
    QString email;
};

class TDest
{
public:
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    QString ISUF;
    TEndereco enderDest;
    QString email;
    TLocEnt locEnt;
};

// Shared with the NF-e model (FisDFeGrupos.h).
using ::TautXMLCollection;
using ::TautXMLCollectionItem;
using ::TinfRespTec;

class TinfCTeSupl
{
public:
    QString qrCodCTe; // written in a CDATA section
};

// ---- Complement and annulment ----

class TInfCteComp
{
public:
    QString chCTe; // the one complemented CT-e of layouts before 4.00
};

class TInfCteCompCollectionItem
{
public:
    QString chCTe; // layout 4.00: up to ten
};
using TInfCteCompCollection = TFisObjectList<TInfCteCompCollectionItem>;

class TInfCteAnu
{
public:
    QString chCte;
    QDateTime dEmi = DataHoraNaoInformada();
};

// ---- GTV-e ----

class TinfEspecieCollectionItem
{
public:
    TtpEspecie tpEspecie{};
    double vEspecie = 0;
    TtpNumerario tpNumerario{};
    QString xMoedaEstr;
};
using TinfEspecieCollection = TFisObjectList<TinfEspecieCollectionItem>;

class TinfVeiculoCollectionItem
{
public:
    QString placa;
    QString UF;
    QString RNTRC;
};
using TinfVeiculoCollection = TFisObjectList<TinfVeiculoCollectionItem>;

class TdetGTV
{
public:
    double qCarga = 0;
    TinfEspecieCollection infEspecie;
    TinfVeiculoCollection infVeiculo;
};

// ---- Simplified CT-e ----

class TinfNFeTranspParcialCollectionItem
{
public:
    QString chNFe;
};
using TinfNFeTranspParcialCollection = TFisObjectList<TinfNFeTranspParcialCollectionItem>;

class TinfDocAntCollectionItem
{
public:
    QString chCTe;
    TtpPrest tpPrest{};
    TinfNFeTranspParcialCollection infNFeTranspParcial;
};
using TinfDocAntCollection = TFisObjectList<TinfDocAntCollectionItem>;

// One delivery leg, numbered from 1 in the XML.
class TdetCollectionItem
{
public:
    int cMunIni = 0;
    QString xMunIni;
    int cMunFim = 0;
    QString xMunFim;
    Currency vPrest;
    Currency vRec;
    TCompCollection Comp;
    TInfNFeCollection infNFe; // key written as chNFe
    TinfDocAntCollection infDocAnt;
};
using TdetCollection = TFisObjectList<TdetCollectionItem>;

// The simplified CT-e's modals: objects of their own, apart from infCTeNorm's.
class TinfModal
{
public:
    TRodo rodo;
    TAereo aereo;
    TAquav aquav;
};

class Ttotal
{
public:
    Currency vTPrest;
    Currency vTRec;
};

// ---- Payment link ----

class TpgtoCollectionItem
{
public:
    QString tpMeioPgto;
    QString CNPJReceb;
    QString CNPJBasePSP;
    int nPag = 0;        // written as an attribute
    QString idTransacao; // written as an attribute
};
using TpgtoCollection = TFisObjectList<TpgtoCollectionItem>;

// Written only when pgto holds an item.
class TpgtoVinc
{
public:
    TpgtoCollection pgto;
};

class TCTe
{
public:
    TCTe() = default;
    TCTe(const TCTe &) = delete;
    TCTe &operator=(const TCTe &) = delete;

    TInfCTe infCte;
    TIde ide;
    TCompl Compl; // compl: an operator name in C++
    TEmit emit;
    TToma toma; // taker of the CT-e OS and of the simplified CT-e
    TRem rem;
    TExped exped;
    TReceb receb;
    TDest dest;
    TVPrest vPrest;
    TImp imp;
    TInfCTeNorm infCTeNorm;
    TInfCteComp infCteComp;                // one complemented CT-e, layouts before 4.00
    TInfCteCompCollection infCteCompLista; // layout 4.00, up to ten
    TInfCteAnu infCteAnu;
    TautXMLCollection autXML;
    TinfRespTec infRespTec;
    TinfCTeSupl infCTeSupl;
    TEnderEmit origem;  // GTV-e
    TEnderEmit destino; // GTV-e
    TdetGTV detGTV;
    TProcCTe procCTe;
    TSignature signature;
    // The simplified CT-e's cargo, items, modal, billing, substitution and totals.
    TInfCarga infCarga;
    TdetCollection det;
    TinfModal infModal;
    TCobr cobr;
    TInfCteSub infCteSub;
    Ttotal total;
    TpgtoVinc pgtoVinc;
};

} // namespace fiscte
