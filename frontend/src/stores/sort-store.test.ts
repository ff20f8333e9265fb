import { beforeEach, describe, expect, it } from 'vitest'
import { resetStores } from '../test/stores'
import { ExplorerStore } from './explorer-store'
import { SortStore } from './sort-store'
import type { SortColumn, SortDirection } from '../model/sort-tree'

beforeEach(resetStores)

describe('toggleSort', () => {
  it.each<[SortColumn, SortDirection, SortColumn, SortColumn, SortDirection]>([
    ['size', 'desc', 'size', 'size', 'asc'],
    ['size', 'asc', 'size', 'size', 'desc'],
    ['size', 'asc', 'name', 'name', 'desc'],
    ['change', 'asc', 'name', 'name', 'desc'],
    ['name', 'desc', 'change', 'change', 'desc'],
  ])('from %s %s, toggling %s gives %s %s', (column, direction, toggled, newColumn, newDirection) => {
    SortStore.setState({ sortColumn: column, sortDirection: direction })
    SortStore.getState().toggleSort(toggled)
    expect(SortStore.getState()).toMatchObject({ sortColumn: newColumn, sortDirection: newDirection })
  })

  it('re-sorts the loaded tree and re-publishes the root', () => {
    const before = ExplorerStore.getState().root
    before.children!.push(
      { id: '1', name: 'small', path: '/small', size: 1, directory: false },
      { id: '2', name: 'large', path: '/large', size: 2, directory: false },
    )
    SortStore.getState().toggleSort('size') // size, asc
    const after = ExplorerStore.getState().root
    expect(after).not.toBe(before)
    expect(after.children!.map((c) => c.name)).toEqual(['small', 'large'])
  })
})
