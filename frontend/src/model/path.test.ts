import { afterEach, describe, expect, it } from 'vitest'
import { joinPath, piecesAfterSeparators, setPathSeparator, splitRelativePath } from './path'

afterEach(() => setPathSeparator('/'))

type SplitCase = [root: string | undefined, entry: string | undefined, words: string[]]
type JoinCase = [parent: string | undefined, name: string, joined: string]
interface SeparatorCases {
  separator: string
  splits: SplitCase[]
  joins: JoinCase[]
}

describe.each<SeparatorCases>([
  {
    separator: '\\',
    splits: [
      ['C:\\', 'C:\\Users\\a', ['Users', 'a']],
      ['D:\\data', 'D:\\data\\x', ['x']],
      ['D:\\data', 'D:\\data', []],
    ],
    joins: [
      ['C:\\', 'Users', 'C:\\Users'],
      ['C:\\Users', 'a', 'C:\\Users\\a'],
      ['', 'Users', 'Users'],
    ],
  },
  {
    separator: '/',
    splits: [
      ['/', '/home/a/b.txt', ['home', 'a', 'b.txt']],
      ['/srv/data', '/srv/data/x/y', ['x', 'y']],
      ['/srv/data', '/srv/data', []],
      [undefined, '/srv/data', ['srv', 'data']],
      ['/srv', undefined, []],
    ],
    joins: [
      ['/', 'home', '/home'],
      ['/home/', 'a', '/home/a'],
      ['/home', 'a', '/home/a'],
      [undefined, 'a', 'a'],
    ],
  },
])('with separator $separator', ({ separator, splits, joins }) => {
  it.each(splits)('splitRelativePath(%j, %j) is %j', (root, entry, words) => {
    setPathSeparator(separator)
    expect(splitRelativePath(root, entry)).toEqual(words)
  })

  it.each(joins)('joinPath(%j, %j) is %j', (parent, name, joined) => {
    setPathSeparator(separator)
    expect(joinPath(parent, name)).toBe(joined)
  })
})

describe('piecesAfterSeparators', () => {
  it.each([
    ['Scan of /home/ann/photos', ['Scan of /', 'home/', 'ann/', 'photos']],
    ['C:\\Users\\ann\\', ['C:\\', 'Users\\', 'ann\\']],
    ['no separator here', ['no separator here']],
    ['', ['']],
  ])('%j', (text, pieces) => {
    expect(piecesAfterSeparators(text)).toEqual(pieces)
    expect(pieces.join('')).toBe(text)
  })
})
