#pragma once

#include "base/ZuHeap.h"

namespace moxsdk_2005_08_beta1 {

class ZuIndexWeightMap;

// Tessellates a grid of control points (4 doubles each, U fastest) into a
// regular grid of vertices with one normal each, through a cubic basis per
// direction: the five patch kinds. Each vertex may also record which control
// points reach it with which weights. The control points and the output
// arrays are the caller's; the evaluator owns its tables and its tangents.
//
// A surface it cannot tessellate (too few points for a span, a step below
// 1, no basis, a grid past an int) has vertex counts 0 and evaluates to
// nothing.
class ZuMOXSurfaceEvaluator
{
public:
    virtual ~ZuMOXSurfaceEvaluator();
    ZuMOXSurfaceEvaluator(const ZuMOXSurfaceEvaluator&) = delete;
    ZuMOXSurfaceEvaluator& operator=(const ZuMOXSurfaceEvaluator&) = delete;

    // Points and normals of the grid, V-major (vertex (i, j) at j x countU +
    // i), x, y and z only; with a map, the pairs (control point, vertex,
    // weight) of every term whose weight is not 0. False, with nothing
    // written, for a surface out of range, without output arrays, or when
    // memory ran out.
    virtual bool Evaluate(ZuIndexWeightMap* map);

    // Closed when exactly 1.
    virtual void SetClosedU(int closed) { SetClosed(0, closed); }
    virtual void SetClosedV(int closed) { SetClosed(1, closed); }
    virtual void SetStepU(int step) { SetStep(0, step); }
    virtual void SetStepV(int step) { SetStep(1, step); }

    // Whether the first or last two columns (U) or rows (V) of control
    // points hold one that is a single point.
    virtual bool IsUStartCollapsed() { return Collapsed(0); }
    virtual bool IsUEndCollapsed() { return Collapsed(1); }
    virtual bool IsVStartCollapsed() { return Collapsed(2); }
    virtual bool IsVEndCollapsed() { return Collapsed(3); }

    // 4 doubles per vertex, GetVertexCountU x GetVertexCountV of them.
    virtual void SetVertexArray(double* vertices) { m_vertices = vertices; }
    virtual int GetVertexCountU();
    virtual int GetVertexCountV();
    virtual void SetNormalArray(double* normals) { m_normals = normals; }

    // The cardinal basis with parameter a in that direction; 1.
    virtual int SetupParameterU(double a) { return SetupParameter(0, a); }
    virtual int SetupParameterV(double a) { return SetupParameter(1, a); }
    // countU x countV points, kept by the caller through every Evaluate; 0.
    virtual int SetControlPoints(double* points, int countU, int countV);
    // Knots and weights of rational surfaces; nothing here.
    virtual void SetKnots(int kind, double* values);

    // The factory's setup, for each direction: 16 coefficients, row r those
    // of t^3, t^2, t and 1 of basis function r.
    void SetBasisMatrixU(const double* matrix) { SetBasisMatrix(0, matrix); }
    void SetBasisMatrixV(const double* matrix) { SetBasisMatrix(1, matrix); }
    void SetSpanWidthU(int width) { SetSpanWidth(0, width); }
    void SetSpanWidthV(int width) { SetSpanWidth(1, width); }
    void SetSpanAdvanceU(int advance) { SetSpanAdvance(0, advance); }
    void SetSpanAdvanceV(int advance) { SetSpanAdvance(1, advance); }

    // The tangent of a vertex along U or V from the last Evaluate (4
    // doubles), null outside the grid.
    const double* GetTangentU(int vertex) const;
    const double* GetTangentV(int vertex) const;

protected:
    ZuMOXSurfaceEvaluator();

    friend ZuMOXSurfaceEvaluator* CreatePatchSurfaceEvaluator(int typeU, int typeV);

    enum
    {
        kU = 0,
        kV = 1,
    };

    // What each direction (U, V) holds.
    struct Direction
    {
        int mClosed = 0;
        int mSpanWidth = 4;
        int mStep = 4;
        int mSpanAdvance = 1;
        double mCardinal = 0.0;
        int mControlPointCount = 0;
        bool mHasBasis = false;
        double mBasis[16] = {};
        double mDerivative[12] = {};
        // Samples per span, S + 1 of them: 4 values and 4 derivatives each.
        double* mValues = nullptr;
        double* mDerivatives = nullptr;

        bool IsClosed() const { return mClosed == 1; }
    };

    // The spans of a direction, or 0 when its points, step or basis are out
    // of range.
    virtual long long CountDirectionSpans(int direction) const;
    // Samples per span.
    virtual long long SamplesPerSpan(int direction) const;
    // Whatever else a surface needs before it is evaluated.
    virtual bool IsSurfaceComplete() const;
    // Whether tables built before still fit the counts.
    virtual bool TablesMatchCounts() const { return true; }

    virtual bool BuildBasisTableU() { return BuildBasisTable(kU); }
    virtual bool BuildBasisTableV() { return BuildBasisTable(kV); }
    virtual bool BuildPointTable() { return BuildProductTable(0); }
    virtual bool BuildTangentTableU() { return BuildProductTable(1); }
    virtual bool BuildTangentTableV() { return BuildProductTable(2); }
    virtual bool BuildWeightTable() { return true; }
    virtual void EvaluatePointsAndNormals();
    virtual void BuildWeightMap(ZuIndexWeightMap* map);
    // The 16 weights of a vertex's terms: the products, times the term
    // weights when given.
    virtual void GatherSampleWeights(const double* products, const double* termWeights, double* weights);
    // Every term whose weight is not 0 adds (control point, vertex, weight).
    virtual void AddSampleWeights(ZuIndexWeightMap* map, const double* weights, const int* indices, int vertex);

    // Tables to rebuild at the next Evaluate; cached counts to recount.
    void MarkTablesDirty() { m_tablesDirty = true; }
    void ClearVertexCounts() { m_countsKnown = false; }
    // Both counts, worked out once after a change.
    void UpdateVertexCounts();
    // The spans of each direction from the last count.
    long long GetSpans(int direction) const { return m_spans[direction]; }

    const double* ControlPoints() const { return m_controlPoints; }
    int ControlPointCount(int direction) const { return m_dir[direction].mControlPointCount; }
    const Direction& DirectionAt(int direction) const { return m_dir[direction]; }
    double* VertexArray() const { return m_vertices; }
    double* NormalArray() const { return m_normals; }
    int VertexCount(int direction) const { return m_vertexCount[direction]; }
    // Stores a vertex's tangents and its normal V x U; inline, as the
    // evaluations call it once per vertex.
    void StoreTangentsAndNormal(long long vertex, const double* tangentU, const double* tangentV)
    {
        double* tu = m_tangents[kU] + 4 * vertex;
        double* tv = m_tangents[kV] + 4 * vertex;
        for (int c = 0; c < 4; ++c) {
            tu[c] = tangentU[c];
            tv[c] = tangentV[c];
        }
        double* n = m_normals + 4 * vertex;
        n[0] = tangentV[1] * tangentU[2] - tangentV[2] * tangentU[1];
        n[1] = tangentV[2] * tangentU[0] - tangentV[0] * tangentU[2];
        n[2] = tangentV[0] * tangentU[1] - tangentV[1] * tangentU[0];
    }
    void FixCollapsedNormals();

    // count items of the block's type, the old ones kept; false, and the
    // block as it was, for a count below 1 or one memory refuses.
    template <class T>
    static bool Reallocate(T*& block, long long count)
    {
        size_t bytes = 0;
        if (count < 1 || !ZuHeapBytes(size_t(count), sizeof(T), 1, &bytes))
            return false;
        void* grown = ZuHeapRealloc(block, bytes);
        if (!grown)
            return false;
        block = static_cast<T*>(grown);
        return true;
    }

private:
    void SetClosed(int direction, int closed);
    void SetStep(int direction, int step);
    int SetupParameter(int direction, double a);
    void SetBasisMatrix(int direction, const double* matrix);
    void SetSpanWidth(int direction, int width);
    void SetSpanAdvance(int direction, int advance);
    bool Collapsed(int edge);
    void UpdateCollapsedEdges();
    bool BuildBasisTable(int direction);
    // 0 points, 1 U tangents, 2 V tangents.
    bool BuildProductTable(int table);
    bool RebuildTables();
    bool ReserveTangents(long long vertices);
    // The patch's walk over the grid, calling visit (vertex, span products
    // at the sample, the 16 control-point indices) at each vertex.
    template <class Visit>
    void WalkPatchGrid(Visit visit) const;

    Direction m_dir[2];
    int m_vertexCount[2];
    long long m_spans[2];
    bool m_countsKnown;
    double* m_vertices;
    double* m_normals;
    double* m_controlPoints;
    double* m_tangents[2];
    long long m_tangentCapacity;
    bool m_tablesDirty;
    bool m_controlPointsDirty;
    bool m_collapsed[4];
    // Per pair of span samples, 16 products each: points, U and V tangents.
    double* m_products[3];
    long long m_productSamples[2];
};

// A patch evaluator with the bases of two patch types (0 Bezier, 1
// BezierQuadric, 2 Cardinal, 3 BSpline, 4 Linear), steps 4; null for a type
// outside 0 to 4 or when memory ran out.
ZuMOXSurfaceEvaluator* CreatePatchSurfaceEvaluator(int typeU, int typeV);
// Either kind of evaluator; nothing for null.
void DeleteSurfaceEvaluator(ZuMOXSurfaceEvaluator* evaluator);

} // namespace moxsdk_2005_08_beta1
