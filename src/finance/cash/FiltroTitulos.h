#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QObject;
class QWidget;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TFiltroSelecao;
class TRelatorioJasper;
class TSpeedButton;
class TBitBtn;

// The filter box of the cash screens' title lists (card reconciliation, portfolio transfer):
// a date kind with its period and "Qualquer Data", the document and invoice numbers, the
// client, the client group and the collection type. Every control is named with the page's
// suffix ("EditDoc" + suffix …). What the user types reaches the server bound (TFiltroSelecao).
struct TFiltroTitulos
{
    TComboBox *ComboData = nullptr;
    TDateTimePicker *DTP1 = nullptr, *DTP2 = nullptr;
    TCheckBox *CheckQData = nullptr;
    TEdit *EditDoc = nullptr, *EditNF = nullptr;
    TEdit *EditCliCod = nullptr, *EditCliDes = nullptr;
    TSpeedButton *bbCli = nullptr;
    TEdit *EditGCCod = nullptr, *EditGCDes = nullptr;
    TSpeedButton *bbGC = nullptr;
    TEdit *EditTCCod = nullptr, *EditTCDes = nullptr;
    TSpeedButton *bbTC = nullptr;

    // Lays the controls on three rows from `linha` of the grid: the date kinds offered (the
    // default `dataPadrao`), and the document box's label.
    void Monta(QWidget *pai, QGridLayout *grade, int linha, const QString &sufixo,
               const QStringList &datas, int dataPadrao, const char *rotuloDocumento);
    // The three lookups: the client's statements, the collection type's listing; the client
    // group's are fixed. Codes take digits only.
    void Liga(const QString &clientePorCodigo, const QString &listagemClientes,
              const QString &listagemTiposCobranca);
    // Both dates take the day.
    void DefineDatas(const QDate &dia);
    // The conditions: the period on the date kind's column (unless "Qualquer Data"), the
    // invoice and document numbers, the client, the group and the collection type.
    void Aplica(TFiltroSelecao &filtro, const QStringList &colunasData,
                const QString &colunaNotaFiscal) const;
    // "P_DTQD", "P_TPDT", "P_DTDE", "P_DTATE", "P_EMP" (the company), "P_NFNUM", "P_DOCNUM",
    // "P_COB", "P_CLI", "P_GRUPOCLI", in that order (an empty text as "0").
    void ParametrosRelatorio(TRelatorioJasper &relatorio, int empresa) const;
};

// "&Selecionar" at its place of the filter box's grid, which stretches the column before it.
TBitBtn *BotaoSelecionar(QWidget *pai, QGridLayout *grade, int linha, int coluna, const char *nome,
                         std::function<void()> acao);
