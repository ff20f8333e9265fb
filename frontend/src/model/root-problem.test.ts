import { expect, it } from 'vitest'
import type { ScanRootProblem } from '../bridge/wire'
import { rootProblemText } from './root-problem'

it.each([
  ['missing', 'No such folder'],
  ['denied', 'Permission denied: you cannot read this folder'],
  ['not_folder', 'This is a file, not a folder'],
  ['unreadable', 'This folder cannot be read'],
  ['a kind added later', 'This folder cannot be read'],
])('%s reads "%s"', (problem, text) => {
  expect(rootProblemText({ problem, reason: 'x (os error 1)' } as ScanRootProblem)).toBe(text)
})
