#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The trip commissions of one region (comissaoviagem with the category's description): one
// line per fleet category, edited in cache and stored together.
class TDMComissViagem : public QObject
{
    Q_OBJECT
public:
    explicit TDMComissViagem(QObject *owner = nullptr);
    ~TDMComissViagem() override;

    TQuery *QComissViag;
    TUpdateSQL *USComissViag;
    TDataSource *DsComissViag;

    // The region's lines (every parameter 0 before a region is chosen).
    void AbreRegiao(int regiao);

    // A line: region and category required, the value above zero ("O Valor da Comissão deve
    // ser maior que zero"); the fixed value may be 0.
    void QComissViagNewRecord(TDataSet &dataSet);
    void QComissViagBeforePost(TDataSet &dataSet);

    // Stores the region's lines: at least one ("Informe ao menos uma Categoria de Frota para a
    // Região: " + the region's description), then in one transaction every new line gets its key
    // (GerarCodigos) and the cache is written; committed, the cache is cleared. A failure rolls
    // back and leaves the lines as they were typed.
    void Gravar(const QString &descricaoRegiao);
    void GerarCodigos();
};
