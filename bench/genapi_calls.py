"""GenApi call costs: IInteger_GetValue and IFloat_SetValue on value nodes of a node map
built from XML, against a plain Python attribute read measured in the same run, and the
time to load a description of about 1,000 features.

Run with the module importable (PYTHONPATH, LD_LIBRARY_PATH as for the tests):
    python3 bench/genapi_calls.py [--features 1000]
"""
import argparse
import statistics
import time
import timeit

import _PyCorv as m
import PyCorv


def description(n: int) -> str:
    """A flat description of n features: integers, floats, booleans and enumerations in turn,
    all in one category."""
    kinds = []
    for i in range(n):
        k = i % 4
        if k == 0:
            kinds.append(f'<Integer Name="Int{i}"><Value>{i}</Value><Min>0</Min><Max>100000</Max></Integer>')
        elif k == 1:
            kinds.append(f'<Float Name="Float{i}"><Value>{i}.5</Value><Min>0</Min><Max>1e6</Max></Float>')
        elif k == 2:
            kinds.append(f'<Boolean Name="Bool{i}"><pValue>Int{i - 2}</pValue><OnValue>1</OnValue>'
                         f'<OffValue>0</OffValue></Boolean>')
        else:
            kinds.append(f'<Enumeration Name="Enum{i}"><EnumEntry Name="EnumEntry_Enum{i}_A"><Value>0</Value>'
                         f'</EnumEntry><EnumEntry Name="EnumEntry_Enum{i}_B"><Value>1</Value></EnumEntry>'
                         f'<Value>0</Value></Enumeration>')
    names = [k.split('"')[1] for k in kinds]
    cat = "<Category Name=\"Root\">" + "".join(f"<pFeature>{x}</pFeature>" for x in names) + "</Category>"
    return ('<?xml version="1.0" encoding="utf-8"?>\n<RegisterDescription ModelName="Bench" VendorName="Bench">'
            + cat + "".join(kinds) + "</RegisterDescription>")


def per_call_ns(stmt, number=200_000, repeat=7, **ns):
    t = timeit.Timer(stmt, globals=ns).repeat(repeat=repeat, number=number)
    return min(t) / number * 1e9


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--features", type=int, default=1000)
    a = ap.parse_args()

    xml = description(a.features)
    loads = []
    for _ in range(5):
        nm = PyCorv.NodeMap()
        t0 = time.perf_counter()
        nm.LoadXMLFromString(xml)
        loads.append((time.perf_counter() - t0) * 1e3)
    nodes = nm.GetNumNodes()
    print(f"load of {a.features} features ({nodes} nodes, {len(xml) / 1024:.0f} KiB XML): "
          f"median {statistics.median(loads):.1f} ms, best {min(loads):.1f} ms")

    # the map hands out INode; the value interfaces come through the node pointers
    i_node = PyCorv.CIntegerPtr(m.INodeMap_GetNode(nm, "Int0")).__deref__()
    f_node = PyCorv.CFloatPtr(m.INodeMap_GetNode(nm, "Float1")).__deref__()

    class Plain:
        pass

    plain = Plain()
    plain.value = 0
    ref = per_call_ns("plain.value", plain=plain)
    get = per_call_ns("get(node)", get=m.IInteger_GetValue, node=i_node)
    get_proxy = per_call_ns("node.GetValue()", node=i_node)
    put = per_call_ns("put(node, 2.5)", put=m.IFloat_SetValue, node=f_node, number=100_000)
    print(f"plain attribute read:           {ref:7.1f} ns (reference)")
    print(f"IInteger_GetValue (flat):       {get:7.1f} ns  = {get / ref:5.1f}x reference")
    print(f"IInteger.GetValue (proxy):      {get_proxy:7.1f} ns  = {get_proxy / ref:5.1f}x reference")
    print(f"IFloat_SetValue (flat):         {put:7.1f} ns  = {put / ref:5.1f}x reference")


if __name__ == "__main__":
    main()
